#include "app/named_picture.h"
#include "app/named_pictures.h"
#include "platform/core/errors.h"

#include <gtest/gtest.h>

namespace {

struct PictureCase {
    const char* name;
    Picture (*accessor)();
    QSize size;
};

void PrintTo(const PictureCase& picture, std::ostream* out)
{
    *out << picture.name;
}

class EveryNamedPicture : public testing::TestWithParam<PictureCase> {};

TEST_P(EveryNamedPicture, LoadsFromTheCompiledResourcesOnceAndIsSharedAfter)
{
    const Picture first = GetParam().accessor();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), GetParam().size);

    int loads = 0;
    ScopedPictureLoader counting([&loads](const QString&) {
        ++loads;
        return makePicture(QImage(1, 1, QImage::Format_ARGB32));
    });
    EXPECT_EQ(GetParam().accessor().get(), first.get());
    EXPECT_EQ(loads, 0) << "a cached picture is not loaded again";
}

// Menu icons are drawn for 16-point items at twice the density; the About
// box's pictures fill a 64 x 64 and a 188 x 109 area likewise.
const QSize kMenuIcon(48, 48);
INSTANTIATE_TEST_SUITE_P(
    Pictures, EveryNamedPicture,
    testing::Values(PictureCase{"icon_322xic12", &icon_322xic12, {128, 128}},
                    PictureCase{"donation185px", &donation185px, {376, 218}},
                    PictureCase{"infocircle", &infocircle, kMenuIcon},
                    PictureCase{"gear", &gear, kMenuIcon},
                    PictureCase{"gamecontroller", &gamecontroller, kMenuIcon},
                    PictureCase{"brainfilledheadprofile", &brainfilledheadprofile, kMenuIcon},
                    PictureCase{"paintpalette", &paintpalette, kMenuIcon},
                    PictureCase{"figurestandlinedottedfigurestand", &figurestandlinedottedfigurestand, kMenuIcon},
                    PictureCase{"cupandheatwaves", &cupandheatwaves, kMenuIcon},
                    PictureCase{"chartlineuptrendxyaxis", &chartlineuptrendxyaxis, kMenuIcon},
                    PictureCase{"keyboardmacwindow", &keyboardmacwindow, kMenuIcon},
                    PictureCase{"graduationcap", &graduationcap, kMenuIcon},
                    PictureCase{"book", &book, kMenuIcon},
                    PictureCase{"ellipsiscircle", &ellipsiscircle, kMenuIcon}),
    [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

TEST(NamedPictureCache, AnAbsenceIsAskedForAgainAtEveryCall)
{
    QStringList asked;
    Picture answer;
    ScopedPictureLoader loader([&](const QString& name) {
        asked.append(name);
        return answer;
    });
    NamedPicture picture("somewhere");
    EXPECT_FALSE(picture.get());
    EXPECT_FALSE(picture.get());
    EXPECT_EQ(asked, (QStringList{"somewhere", "somewhere"}));

    answer = makePicture(QImage(2, 2, QImage::Format_ARGB32));
    EXPECT_EQ(picture.get(), answer);
    answer = makePicture(QImage(3, 3, QImage::Format_ARGB32));
    EXPECT_NE(picture.get(), answer) << "the first picture loaded stays";
    EXPECT_EQ(asked.size(), 3);
}

TEST(NamedPictureCache, ALoaderErrorReachesTheCallerAndLeavesTheCacheEmpty)
{
    bool fail = true;
    const Picture good = makePicture(QImage(2, 2, QImage::Format_ARGB32));
    ScopedPictureLoader loader([&](const QString& name) -> Picture {
        if (fail && name == QStringLiteral("broken"))
            throw IOError(QStringLiteral("unreadable"), 5);
        return good;
    });
    NamedPicture broken("broken");
    NamedPicture other("other");
    try {
        broken.get();
        FAIL() << "the loader's error was swallowed";
    } catch (const IOError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("unreadable"));
        EXPECT_EQ(error.errorNumber(), 5);
    }
    EXPECT_EQ(other.get(), good) << "another picture is not touched by the failure";

    fail = false;
    EXPECT_EQ(broken.get(), good) << "nothing was cached by the failed load";
}

TEST(PictureResources, AMissingResourceGivesNothing)
{
    EXPECT_FALSE(LoadPictureResource(QStringLiteral("no-such-picture")));
    EXPECT_TRUE(LoadPictureResource(QStringLiteral("gear")));
}

} // namespace
