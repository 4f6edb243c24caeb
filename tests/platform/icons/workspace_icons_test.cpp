#include "platform/core/errors.h"
#include "platform/icons/workspace_icons.h"
#include "platform/linux/icons/icns_file.h"
#include "platform/linux/icons/icns_workspace_image.h"
#include "sample_bundles/sample_bundles.h"
#include "support/hostile_bundles.h"
#include "support/test_access.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>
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
        {"Sloth-sloth.icns", {"ic12", "ic07", "ic14", "ic05", "ic09", "ic04", "ic11", "ic13", "ic10", "ic08"}},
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

// A PNG of `side` pixels in that format (a 64-bit one is written with 16-bit samples).
QByteArray pngWith(int side, QImage::Format format = QImage::Format_ARGB32)
{
    QImage picture(side, side, format);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, "PNG"));
    return bytes;
}

// The PNG with its header's byte `at` (from the header's data on) set to `value`, its CRC made right again.
QByteArray withHeaderByte(QByteArray png, int at, char value)
{
    png[16 + at] = value;
    quint32 crc = 0xffffffff;
    for (const char byte : png.mid(12, 4 + 13)) { // the chunk's type and data
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0u - (crc & 1)));
    }
    qToBigEndian<quint32>(~crc, png.data() + 16 + 13);
    return png;
}

// The PNG with its image data cut to its first `bytes` bytes, in one IDAT
// chunk whose checksum is right: a decoder finds the data short only once
// it has begun.
QByteArray withImageDataOf(const QByteArray& png, qsizetype bytes)
{
    const qsizetype chunk = png.indexOf("IDAT") - 4;
    QByteArray data = "IDAT" + png.mid(chunk + 8, bytes);
    QByteArray length(4, '\0'), check(4, '\0');
    qToBigEndian<quint32>(quint32(bytes), length.data());
    qToBigEndian<quint32>(hostile_bundles::Crc32(data), check.data());
    return png.left(chunk) + length + data + check + png.mid(png.indexOf("IEND") - 4);
}

TEST(IcnsFile, APngIsCheckedFromItsHeaderBeforeItIsDecoded)
{
    const QByteArray fine = pngWith(128);
    QByteArray noData = fine;  // every IDAT renamed, so that none is left
    for (qsizetype at = noData.indexOf("IDAT"); at >= 0; at = noData.indexOf("IDAT", at))
        noData.replace(at, 4, "iDAT");
    // 128 rows of 513 bytes need 63 bytes of deflated data at the least.
    const QByteArray shortData = withImageDataOf(fine, 16);
    const struct {
        const char* why;
        QByteArray png;
    } refused[] = {
        {"another size than the entry's", pngWith(256)},
        {"16-bit samples", pngWith(128, QImage::Format_RGBA64)},
        {"interlaced", withHeaderByte(fine, 12, 1)},
        {"no image data for its rows", noData},
        {"far too little image data for its rows", shortData},
        {"no header", fine.left(20)},
    };
    for (const auto& row : refused) {
        const QByteArray icns = sample_bundles::IcnsContainer({{"ic07", row.png}});
        const qint64 before = platform::linux_impl::IcnsPixelsDecoded();
        EXPECT_TRUE(platform::linux_impl::DecodeIcnsEntry(icns, ReadIcnsEntries(icns).at(0)).isNull()) << row.why;
        EXPECT_EQ(platform::linux_impl::IcnsPixelsDecoded(), before) << row.why << ": refused before decoding";
    }
    const QByteArray icns = sample_bundles::IcnsContainer({{"ic07", fine}});
    EXPECT_EQ(platform::linux_impl::DecodeIcnsEntry(icns, ReadIcnsEntries(icns).at(0)).size(), QSize(128, 128));
}

TEST(IcnsFile, PicturesRefusedFromTheirHeaderLeaveTheRestToTry)
{
    // Refused before decoding, they cost nothing: the good picture after
    // them is still drawn, whatever the bound on failed decodes.
    const QByteArray icns = sample_bundles::IcnsContainer({{"ic10", pngWith(1024, QImage::Format_RGBA64)},
                                                           {"ic09", withHeaderByte(pngWith(512), 12, 1)},
                                                           {"ic14", pngWith(256)},
                                                           {"ic08", pngWith(256)}});
    platform::linux_impl::IcnsWorkspaceImage image(icns, ReadIcnsEntries(icns));
    const qint64 before = platform::linux_impl::IcnsPixelsDecoded();
    EXPECT_EQ(image.render(1024).size(), QSize(1024, 1024));
    EXPECT_EQ(platform::linux_impl::IcnsPixelsDecoded() - before, 256 * 256) << "only the good picture decoded";
}

TEST(IcnsFile, OnlyTheChunkHeadersAndTheChosenPictureAreRead)
{
    const QByteArray icns = realIcns("Sloth-sloth.icns"); // 356 KB, ten pictures
    qint64 bytesRead = 0;
    const platform::linux_impl::IcnsReader counted = [&](qsizetype offset, qsizetype length) {
        bytesRead += length;
        return platform::linux_impl::IcnsReaderOf(icns)(offset, length);
    };
    auto entries = platform::linux_impl::ReadIcnsEntries(counted, icns.size());
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_LE(bytesRead, 8 + 10 * 20) << "the file's header, then each chunk's and its first bytes";
    const IcnsEntry chosen = *BestIcnsEntry(entries, 190);
    bytesRead = 0;
    platform::linux_impl::IcnsWorkspaceImage image(counted, std::move(entries));
    EXPECT_EQ(image.render(190).size(), QSize(190, 190));
    EXPECT_EQ(chosen.type, "ic13"); // 256 pixels, the first of its size
    EXPECT_EQ(bytesRead, chosen.length);
}

TEST(IcnsFile, AnImageRenderedAgainStillFindsItsPicture)
{
    // Noise compresses badly: a 1,024-pixel PNG of about 4 MB, several of
    // which pass what one icon may read of its file at a time.
    QImage noise(1024, 1024, QImage::Format_ARGB32);
    QRandomGenerator random(21);
    for (int y = 0; y < noise.height(); ++y)
        random.fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)), noise.width());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(noise.save(&buffer, "PNG"));
    ASSERT_GT(png.size(), 3 * 1024 * 1024);
    const QByteArray icns = sample_bundles::IcnsContainer({{"ic10", png}});
    platform::linux_impl::IcnsWorkspaceImage image(icns, ReadIcnsEntries(icns));
    for (int render = 1; render <= 6; ++render)
        ASSERT_EQ(image.render(1024).size(), QSize(1024, 1024)) << "render " << render;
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
    ASSERT_EQ(TestAccess::decoded_(*icnsImage).size(), 1u);
    EXPECT_EQ(TestAccess::decoded_(*icnsImage).begin()->second.width(), 256);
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
        EXPECT_TRUE(TestAccess::decoded_(dynamic_cast<platform::linux_impl::IcnsWorkspaceImage&>(*image)).empty()) << row.pixels;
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
