#include "platform/errors.h"
#include "platform/linux/icns_file.h"
#include "platform/linux/icns_workspace_image.h"
#include "platform/workspace_icons.h"
#include "sample_bundles/sample_bundles.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::linux_impl::BestIcnsEntry;
using platform::linux_impl::IcnsEntry;
using platform::linux_impl::ReadIcnsEntries;

QByteArray realIcns(const QString& name)
{
    QFile file(QStringLiteral(MOXEL_TEST_DATA "/icns/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(name);
    return file.readAll();
}

QByteArray pngOf(int side)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    sample_bundles::DrawIcon(Qt::blue, sample_bundles::Shape::Star, side).save(&buffer, "PNG");
    return bytes;
}

QStringList typesOf(const std::vector<IcnsEntry>& entries)
{
    QStringList types;
    for (const IcnsEntry& entry : entries)
        types.append(QString::fromLatin1(entry.type));
    return types;
}

TEST(IcnsFile, BestEntryIsTheSmallestLargeEnoughElseTheLargest)
{
    std::vector<IcnsEntry> entries;
    for (int pixels : {512, 16, 256, 128, 32})
        entries.push_back({"x", pixels});
    const struct {
        int asked;
        int chosen;
    } rows[] = {{190, 256}, {256, 256}, {257, 512}, {600, 512}, {1, 16}, {0, 16}, {100, 128}};
    for (const auto& row : rows)
        EXPECT_EQ(BestIcnsEntry(entries, row.asked)->pixels, row.chosen) << row.asked;
    EXPECT_EQ(BestIcnsEntry({}, 64), nullptr);
}

TEST(IcnsFile, RealFilesListTheirDecodablePictures)
{
    const struct {
        const char* file;
        QStringList types;
    } rows[] = {
        {"Flycut-jumpcut.icns", {"ics#", "is32", "ICN#", "il32", "ich#", "ih32", "it32"}},
        {"Sloth-sloth.icns", {"ic12", "ic07", "ic14", "ic09", "ic11", "ic13", "ic10", "ic08"}},
        {"gzdoom-zdoom.icns", {"ic07", "ic08", "il32"}},
        {"macvim-MacVim-generic.icns", {"is32", "il32", "it32", "ic09"}},
        {"wezterm-terminal.icns", {"is32", "il32", "it32", "ic08", "ic09", "ic10"}}, // the last three JPEG 2000
    };
    for (const auto& row : rows) {
        const QByteArray icns = realIcns(row.file);
        const auto entries = ReadIcnsEntries(icns);
        EXPECT_EQ(typesOf(entries), row.types) << row.file;
        for (const IcnsEntry& entry : entries) {
            const QImage picture = platform::linux_impl::DecodeIcnsEntry(icns, entry);
            EXPECT_EQ(picture.size(), QSize(entry.pixels, entry.pixels)) << row.file << " " << entry.type.constData();
            EXPECT_TRUE(picture.hasAlphaChannel()) << row.file << " " << entry.type.constData();
        }
    }
}

TEST(IcnsFile, DamagedContainersKeepTheirWholeChunksOnly)
{
    const QByteArray icns = sample_bundles::IcnsContainer({{"ic07", pngOf(128)}, {"ic08", pngOf(256)}});
    EXPECT_EQ(typesOf(ReadIcnsEntries(icns)), QStringList({"ic07", "ic08"}));
    EXPECT_EQ(typesOf(ReadIcnsEntries(icns.left(icns.size() - 1))), QStringList({"ic07"}));
    for (const QByteArray& junk : {QByteArray(), QByteArray("icns"), QByteArray("GIF89a........"),
                                   QByteArray("icns\0\0\0\x10ic07\0\0\0\x03", 16)})
        EXPECT_TRUE(ReadIcnsEntries(junk).empty());
    for (qsizetype length = 0; length < 200; ++length)
        ReadIcnsEntries(icns.left(length));

    // The first chunk of a type counts: a repeated type is not a picture more,
    // and a file of 200,000 empty chunks (1.6 MB) lists one entry, not a
    // list whose every entry searches all the chunks for its mask.
    QList<QPair<QByteArray, QByteArray>> repeated{{"ic07", pngOf(128)}, {"ic07", pngOf(16)}};
    EXPECT_EQ(typesOf(ReadIcnsEntries(sample_bundles::IcnsContainer(repeated))), QStringList({"ic07"}));
    EXPECT_EQ(ReadIcnsEntries(sample_bundles::IcnsContainer(repeated)).front().pixels, 128);
    const QList<QPair<QByteArray, QByteArray>> flood(200'000, {"is32", QByteArray()});
    EXPECT_EQ(typesOf(ReadIcnsEntries(sample_bundles::IcnsContainer(flood))), QStringList({"is32"}));
}

TEST(IcnsFile, APictureLargerThanAnyIconsIsRefused)
{
    // 1,024 pixels square is the largest picture an icon holds; a PNG that
    // declares more is refused before Qt allocates for it, in any chunk.
    QImage large(1025, 1025, QImage::Format_ARGB32);
    large.fill(Qt::red);
    QByteArray tooLarge;
    QBuffer buffer(&tooLarge);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(large.save(&buffer, "PNG"));
    const QByteArray icns = sample_bundles::IcnsContainer({{"ic07", tooLarge}, {"is32", tooLarge}, {"ic10", pngOf(1024)}});
    const auto entries = ReadIcnsEntries(icns);
    ASSERT_EQ(typesOf(entries), QStringList({"ic07", "is32", "ic10"}));
    EXPECT_TRUE(platform::linux_impl::DecodeIcnsEntry(icns, entries[0]).isNull());
    EXPECT_TRUE(platform::linux_impl::DecodeIcnsEntry(icns, entries[1]).isNull());
    EXPECT_EQ(platform::linux_impl::DecodeIcnsEntry(icns, entries[2]).size(), QSize(1024, 1024));
}

class WorkspaceIconsTest : public ::testing::Test {
protected:
    // A bundle whose Info.plist names `iconFile` and whose Resources hold `icns` as `fileName`.
    QString bundle(const QString& iconFile, const QString& fileName, const QByteArray& icns)
    {
        const QString path = root.filePath(QStringLiteral("B%1.app").arg(++count));
        const QByteArray info = "<plist><dict><key>CFBundleIconFile</key><string>" + iconFile.toUtf8()
                                + "</string></dict></plist>";
        EXPECT_TRUE(sample_bundles::WriteFile(path + "/Contents/Info.plist", info));
        EXPECT_TRUE(sample_bundles::WriteFile(path + "/Contents/Resources/" + fileName, icns));
        return path;
    }
    platform::WorkspaceIcons& icons = platform::use<platform::WorkspaceIcons>();
    QTemporaryDir root;
    int count = 0;
};

TEST_F(WorkspaceIconsTest, FindsTheIconFileTheBundleNames)
{
    const QByteArray icns = sample_bundles::MakeIcns(Qt::green, sample_bundles::Shape::Ring);
    for (const auto& [declared, file] : {std::pair{"AppIcon", "AppIcon.icns"}, std::pair{"AppIcon.icns", "AppIcon.icns"}}) {
        const auto image = icons.iconForFile(bundle(declared, file, icns));
        ASSERT_TRUE(image) << declared;
        EXPECT_TRUE(image->isValid());
        EXPECT_EQ(image->maximumPixelWidth(), 512);
        EXPECT_EQ(image->width(), 32);
    }
    const struct {
        const char* declared;
        const char* file;
        QByteArray bytes;
    } unusable[] = {
        {"", "AppIcon.icns", icns},
        {"Missing", "AppIcon.icns", icns},
        {"../Info.plist", "AppIcon.icns", icns},
        {"..", "AppIcon.icns", icns},
        {"Texte", "Texte.icns", "pas une icône"},
        {"Vide", "Vide.icns", ""},
        {"Coupée", "Coupée.icns", icns.left(40)},
    };
    for (const auto& row : unusable)
        EXPECT_FALSE(icons.iconForFile(bundle(row.declared, row.file, row.bytes))) << row.declared;
    EXPECT_FALSE(icons.iconForFile(root.filePath("Absent.app")));
}

TEST_F(WorkspaceIconsTest, DrawingDecodesOnlyTheBestPicture)
{
    const QByteArray icns = sample_bundles::MakeIcns(Qt::green, sample_bundles::Shape::Ring);
    auto image = icons.iconForFile(bundle("AppIcon", "AppIcon.icns", icns));
    ASSERT_TRUE(image);
    auto* icnsImage = dynamic_cast<platform::linux_impl::IcnsWorkspaceImage*>(image.get());
    ASSERT_TRUE(icnsImage);
    image->setSize(190, 190);
    QImage target(190, 190, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    image->drawInRect(painter, QRectF(0, 0, 190, 190), QRectF(0, 0, 190, 190), QPainter::CompositionMode_SourceOver, 1.0);
    painter.end();
    ASSERT_EQ(icnsImage->decoded_.size(), 1u);
    EXPECT_EQ(icnsImage->decoded_.begin()->second.width(), 256);
    EXPECT_EQ(qAlpha(target.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(target.pixel(95, 30)), 255);

    const Picture copy = image->copyPictureWithMask();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->size(), QSize(190, 190));
    image->setSize(0, 0);
    EXPECT_FALSE(image->copyPictureWithMask());
}

TEST_F(WorkspaceIconsTest, RenderingScalesTheBestPictureOnceAndKeepsNoDecodedPicture)
{
    const QByteArray icns = sample_bundles::MakeIcns(Qt::green, sample_bundles::Shape::Ring); // 128, 256, 512
    const auto entries = ReadIcnsEntries(icns);
    const auto decoded = [&](int pixels) {
        return platform::linux_impl::DecodeIcnsEntry(icns, *BestIcnsEntry(entries, pixels))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const struct {
        int pixels;
        QImage expected;
    } rows[] = {
        {190, decoded(190).scaled(190, 190, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)},
        {256, decoded(256)},
        {95, decoded(95).scaled(95, 95, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)},
    };
    for (const auto& row : rows) {
        auto image = icons.iconForBundle(bundle("AppIcon", "AppIcon.icns", icns), "AppIcon");
        ASSERT_TRUE(image);
        EXPECT_EQ(image->render(row.pixels), row.expected) << row.pixels;
        EXPECT_TRUE(dynamic_cast<platform::linux_impl::IcnsWorkspaceImage&>(*image).decoded_.empty()) << row.pixels;
    }
}

TEST_F(WorkspaceIconsTest, ACorruptPictureGivesWayToTheNextBestElseFails)
{
    const QByteArray broken = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(200, 'x');
    auto image = icons.iconForFile(bundle("A", "A.icns", sample_bundles::IcnsContainer({{"ic08", broken}, {"ic07", pngOf(128)}})));
    ASSERT_TRUE(image);
    const Picture copy = image->copyPictureWithMask();
    ASSERT_TRUE(copy);
    EXPECT_EQ(qAlpha(copy->pixel(16, 16)), 255);

    auto onlyBroken = icons.iconForFile(bundle("B", "B.icns", sample_bundles::IcnsContainer({{"ic08", broken}})));
    ASSERT_TRUE(onlyBroken);
    EXPECT_TRUE(onlyBroken->isValid());
    EXPECT_THROW(onlyBroken->copyPictureWithMask(), IOError);
}

TEST_F(WorkspaceIconsTest, FileIconIsAGenericApplicationIconAtTheWidth)
{
    const Picture icon = icons.fileIcon(root.filePath("Any.app"), 64);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), QSize(64, 64));
    EXPECT_EQ(qAlpha(icon->pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon->pixel(32, 32)), 255);
    EXPECT_FALSE(icons.fileIcon(root.filePath("Any.app"), 0));
}

} // namespace
