/*
 * Checks WorkspaceIcons::fileIcon on bundles written to a temporary folder. Each parameter row
 * gives the .icns pictures to pack as type code and PNG bytes, the requested width, and the colour
 * expected at the centre, or none when the generic picture is expected. The test writes a
 * "Visionneuse.app" bundle, asks for its icon at that width and checks it is square at exactly
 * that width. Pictures of one colour let the centre pixel tell which picture was chosen; generic
 * rows compare with the icon of a path that does not exist.
 */
#include "platform/icons/workspace_icons.h"
#include "sample_bundles/sample_bundles.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A picture of one colour, as PNG.
QByteArray solidPng(const QColor& colour, int side)
{
    QImage picture(side, side, QImage::Format_ARGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

const QByteArray kRed128 = solidPng(Qt::red, 128);
const QByteArray kBlue512 = solidPng(Qt::blue, 512);
// The PNG signature followed by filler: it looks like a PNG but cannot decode.
const QByteArray kCorrupt = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(200, 'x');

struct FileIconCase {
    const char* sentence;
    QList<QPair<QByteArray, QByteArray>> pictures; // the bundle's .icns; none: no icon
    qint64 width;
    std::optional<QColor> shown; // none: the generic picture
};

// CTest names each row after its sentence.
void PrintTo(const FileIconCase& row, std::ostream* out)
{
    *out << row.sentence;
}

class FileIcon : public testing::TestWithParam<FileIconCase> {
protected:
    platform::WorkspaceIcons& icons = platform::use<platform::WorkspaceIcons>();
    QTemporaryDir root;
};

TEST_P(FileIcon, isTheBundlesOwnIconElseTheGenericOne)
{
    const FileIconCase& row = GetParam();
    sample_bundles::BundleSpec viewer{.fileName = QStringLiteral("Visionneuse.app")};
    // With no pictures the bundle is written without any .icns.
    if (!row.pictures.isEmpty())
        viewer.icns = sample_bundles::IcnsContainer(row.pictures);
    const QString bundle = sample_bundles::WriteBundle(root.path(), viewer);
    ASSERT_FALSE(bundle.isEmpty());

    const Picture icon = icons.fileIcon(bundle, row.width);
    ASSERT_TRUE(icon);
    // The chosen picture is scaled to the width asked for, e.g. the 128-pixel red one shown at 64.
    EXPECT_EQ(icon->size(), QSize(int(row.width), int(row.width)));
    if (row.shown) {
        EXPECT_EQ(icon->pixelColor(int(row.width) / 2, int(row.width) / 2).name(QColor::HexArgb),
                  row.shown->name(QColor::HexArgb));
    } else {
        // A path absent from the folder yields the generic picture to compare against.
        const Picture generic = icons.fileIcon(root.filePath(QStringLiteral("Absent.app")), row.width);
        ASSERT_TRUE(generic);
        EXPECT_EQ(*icon, *generic);
    }
}

// Rows list the pictures in both orders, so the choice follows size rather than position: width 64
// takes the 128 red picture, 200 and 600 take the 512 blue one, and a corrupt 128 picture at 64
// falls through to blue.
INSTANTIATE_TEST_SUITE_P(
    Bundles, FileIcon,
    testing::Values(
        FileIconCase{"a small width shows the smallest picture at least as large", {{"ic09", kBlue512}, {"ic07", kRed128}},
                     64, QColor(Qt::red)},
        FileIconCase{"a width between the pictures shows the larger one", {{"ic07", kRed128}, {"ic09", kBlue512}}, 200,
                     QColor(Qt::blue)},
        FileIconCase{"a width past every picture shows the largest", {{"ic07", kRed128}, {"ic09", kBlue512}}, 600,
                     QColor(Qt::blue)},
        FileIconCase{"a corrupt best picture gives way to the next", {{"ic07", kCorrupt}, {"ic09", kBlue512}}, 64,
                     QColor(Qt::blue)},
        FileIconCase{"a bundle without an icon shows the generic picture", {}, 64, std::nullopt},
        FileIconCase{"a bundle whose only picture is corrupt shows the generic picture", {{"ic07", kCorrupt}}, 64,
                     std::nullopt}));

} // namespace
