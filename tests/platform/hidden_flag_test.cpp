/*
 * Tests the HiddenFlag default implementation against the .hidden list of a temporary folder. Each
 * test makes bundle folders there, calls setHidden with a bundle's path, then reads the list back
 * byte for byte. The fixture's helpers and setHidden all address the same .hidden file in the one
 * QTemporaryDir, so a test can seed the list, act, and compare. The cases cover exact-name
 * matching, leaving other lines and their layout as they were, writing nothing without cause,
 * refusing an oversized list, and refusing a list that is a link or a directory.
 */
#include "platform/hidden_flag.h"
#include "support/doubles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DotHidden : public testing::Test {
protected:
    // mkpath also succeeds when the folder exists, so a test may call this twice for the same
    // name; the folder must exist, since setHidden skips a bundle that is not there.
    QString bundle(const QString& name)
    {
        const QString path = folder.path() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }
    QByteArray list() const
    {
        QFile file(folder.path() + QStringLiteral("/.hidden"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    void writeList(const QByteArray& content) const
    {
        QFile file(folder.path() + QStringLiteral("/.hidden"));
        // On failure this ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir folder;
    platform::HiddenFlag& flag = platform::defaultImplementation<platform::HiddenFlag>();
};

TEST_F(DotHidden, HidingAddsTheExactNameOnce)
{
    // Quotes and a dollar sign must reach the list verbatim; the call with a trailing slash names
    // the same bundle and must not add a second line.
    const QString odd = bundle(QStringLiteral("Bob's \"App\" $x.app"));
    flag.setHidden(odd, true);
    flag.setHidden(odd + QLatin1Char('/'), true);
    EXPECT_EQ(list(), QByteArray("Bob's \"App\" $x.app\n"));
}

TEST_F(DotHidden, OtherNamesStayAsTheyWere)
{
    // The seeded list has no final newline: a name already listed leaves it byte-identical, while
    // an added name first gets a newline before it.
    writeList("notes.txt\nMail.app");
    flag.setHidden(bundle(QStringLiteral("Mail.app")), true);
    EXPECT_EQ(list(), QByteArray("notes.txt\nMail.app")) << "already listed: the file is left alone";

    flag.setHidden(bundle(QStringLiteral("Xcode.app")), true);
    EXPECT_EQ(list(), QByteArray("notes.txt\nMail.app\nXcode.app\n"));

    flag.setHidden(bundle(QStringLiteral("Mail.app")), false);
    EXPECT_EQ(list(), QByteArray("notes.txt\nXcode.app\n"));
}

TEST_F(DotHidden, UnhidingRemovesOnlyTheExactName)
{
    // Matching is whole-line and case-sensitive: "mail.app" and "Mail.app.old" stay, and both
    // "Mail.app" lines go.
    writeList("mail.app\nMail.app\nMail.app.old\nMail.app\n");
    flag.setHidden(bundle(QStringLiteral("Mail.app")), false);
    EXPECT_EQ(list(), QByteArray("mail.app\nMail.app.old\n"));
}

TEST_F(DotHidden, NothingIsWrittenWithoutCause)
{
    flag.setHidden(bundle(QStringLiteral("Mail.app")), false);
    EXPECT_EQ(list(), QByteArray("<none>")) << "unhiding with no list";
    flag.setHidden(folder.path() + QStringLiteral("/Gone.app"), true);
    EXPECT_EQ(list(), QByteArray("<none>")) << "a bundle that is not there";
    // A newline inside the name cannot be stored as one line, so nothing is written.
    flag.setHidden(bundle(QStringLiteral("Two\nLines.app")), true);
    EXPECT_EQ(list(), QByteArray("<none>")) << "a name that no line can hold";
}

TEST_F(DotHidden, AListFarLargerThanAnyRealOneIsLeftUntouchedAndLogged)
{
    writeList("Other.app\n");
    QFile file(folder.path() + QStringLiteral("/.hidden"));
    // 64 MiB of zeros after "Other.app\n"; both calls must leave size, head and zero tail
    // unchanged and log one line each.
    constexpr qint64 kSize = 64 * 1024 * 1024; // sparse: no disk is used
    ASSERT_TRUE(file.resize(kSize));
    const QString mail = bundle(QStringLiteral("Mail.app"));
    LogCapture log;
    flag.setHidden(mail, true);
    flag.setHidden(mail, false);
    EXPECT_EQ(QFileInfo(file).size(), kSize);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(10), QByteArray("Other.app\n"));
    ASSERT_TRUE(file.seek(kSize - 64));
    EXPECT_EQ(file.read(64), QByteArray(64, '\0'));
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_EQ(log.lines.first(), QStringLiteral("Liste .hidden trop volumineuse, laissée telle quelle : ") + file.fileName());
}

TEST_F(DotHidden, AListThatIsNotAPlainFileOfTheFolderIsLeftAlone)
{
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + QStringLiteral("/notes");
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep\n");
    }
    const QString list = folder.path() + QStringLiteral("/.hidden");
    // Three shapes of list follow in turn: a link to a file elsewhere, a dangling link, and a
    // directory.
    ASSERT_TRUE(QFile::link(outside, list));
    flag.setHidden(bundle(QStringLiteral("Mail.app")), true);
    QFile target(outside);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), QByteArray("keep\n")) << "a linked list would write outside the folder";

    QFile::remove(list);
    const QString dangling = elsewhere.path() + QStringLiteral("/created");
    ASSERT_TRUE(QFile::link(dangling, list));
    flag.setHidden(bundle(QStringLiteral("Mail.app")), true);
    EXPECT_FALSE(QFile::exists(dangling)) << "a dangling link would create a file outside the folder";

    QFile::remove(list);
    QDir().mkdir(list);
    flag.setHidden(bundle(QStringLiteral("Mail.app")), true);
    EXPECT_TRUE(QFileInfo(list).isDir());
}

} // namespace
