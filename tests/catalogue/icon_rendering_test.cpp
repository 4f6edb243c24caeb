/*
 * Tests how ModuleIcones turns workspace images into Pictures and how it loads icons with
 * fallbacks. FakeImage stands in for a workspace image: it records each size set and each draw,
 * paints a centred disc, and can throw on drawing or copying. FakeWorkspaceIcons is registered as
 * the WorkspaceIcons service while alive. It hands out the image held in next, moving it out, and
 * a 7 by 7 marker as the file icon. The rendering tests check that NSImageToPictureHQ draws once
 * straight to the pixel size, and what it gives when drawing or surfaces fail. The loading tests
 * run against fakes, real bundles, and an icns whose PNG entries are all truncated.
 */
#include "catalogue/icon_rendering.h"
#include "catalogue_fixtures.h"

#include "platform/core/errors.h"
#include "platform/icons/workspace_icons.h"
#include "platform/linux/icons/icns_file.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A workspace image that records what the renderer asks of it.
class FakeImage : public platform::WorkspaceImage {
public:
    bool valid = true;
    // Reported as both maximum pixel width and height; 0 means the image has no pixels of its own,
    // and the renderer then leaves its size alone.
    qint64 maxPixels = 512;
    double w = 32, h = 32;
    bool drawFails = false;
    bool copyFails = false;
    // Every setSize call in order, so tests can check the renderer resized the image exactly once
    // and to what.
    QList<QSizeF> sizesSet;
    QList<QPair<QRectF, QRectF>> draws; // destination, source

    bool isValid() const override { return valid; }
    qint64 maximumPixelWidth() const override { return maxPixels; }
    qint64 maximumPixelHeight() const override { return maxPixels; }
    double width() const override { return w; }
    double height() const override { return h; }
    void setSize(double width, double height) override
    {
        w = width;
        h = height;
        sizesSet.append({width, height});
    }
    void drawInRect(QPainter& painter, const QRectF& destination, const QRectF& source,
                    QPainter::CompositionMode, double) override
    {
        // The draw is recorded before any throw, so failing draws are still counted.
        draws.append({destination, source});
        if (drawFails)
            throw IOError("image illisible");
        // An opaque disc on a transparent ground.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::red);
        painter.setPen(Qt::NoPen);
        // Insets by a quarter on each side, so the disc spans the middle half: corners stay
        // transparent and the centre is opaque; at 48 pixels it covers 12 to 36.
        painter.drawEllipse(destination.adjusted(destination.width() / 4, destination.height() / 4,
                                                 -destination.width() / 4, -destination.height() / 4));
    }
    Picture copyPictureWithMask() override
    {
        if (copyFails)
            throw IOError("copie impossible");
        // No picture holds more than int pixels a side: past that the copy is empty.
        const bool fits = w <= std::numeric_limits<int>::max() && h <= std::numeric_limits<int>::max();
        return makePicture(fits ? QImage(int(w), int(h), QImage::Format_ARGB32_Premultiplied) : QImage());
    }
};

// Hands out one fake image (or none) and a marked file icon.
class FakeWorkspaceIcons : public platform::WorkspaceIcons {
public:
    FakeWorkspaceIcons() : scope_(*this) {}
    std::unique_ptr<FakeImage> next;
    bool iconForFileFails = false;
    // Seven pixels a side matches no size the tests ask for, so getting it back means the loader
    // fell back to the file icon.
    Picture marker = makePicture(QImage(7, 7, QImage::Format_ARGB32));

    std::unique_ptr<platform::WorkspaceImage> iconForFile(const QString&) override
    {
        if (iconForFileFails)
            throw IOError("espace de travail indisponible");
        // Moving the pointer out leaves next empty, so each image serves one call and later calls
        // get null until the test sets next again.
        return std::move(next);
    }
    Picture fileIcon(const QString&, qint64) override { return marker; }

private:
    platform::ScopedService<platform::WorkspaceIcons> scope_;
};

bool transparentAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) == 0;
}

TEST(IconRendering, DrawsOnceStraightToTheSizeKeepingTransparency)
{
    LogCapture log;
    const struct {
        double pixelRatio;
        int pixels;
    } rows[] = {{1.0, 48}, {2.0, 96}, {1.5, 72}};
    for (const auto& row : rows) {
        FakeImage image;
        const Picture picture = ModuleIcones::NSImageToPictureHQ(&image, 48, row.pixelRatio);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->size(), QSize(row.pixels, row.pixels)) << row.pixelRatio;
        EXPECT_EQ(picture->deviceIndependentSize(), QSizeF(48, 48)) << "drawn over 48 points at ratio " << row.pixelRatio;
        EXPECT_TRUE(picture->hasAlphaChannel());
        EXPECT_TRUE(transparentAt(*picture, 2, 2));
        EXPECT_FALSE(transparentAt(*picture, row.pixels / 2, row.pixels / 2));
        // The image is resized once to 96, twice the 48 points, whatever the ratio.
        EXPECT_EQ(image.sizesSet, QList<QSizeF>({{96, 96}})) << "the image's own copy stays at twice the size";
        ASSERT_EQ(image.draws.size(), 1) << "one scaling step";
        // The single draw goes straight from the whole 96-square image to the full pixel
        // rectangle.
        EXPECT_EQ(image.draws[0].first, QRectF(0, 0, row.pixels, row.pixels));
        EXPECT_EQ(image.draws[0].second, QRectF(0, 0, 96, 96));
    }
    EXPECT_TRUE(log.lines.isEmpty());
    // A null image gives a null Picture.
    EXPECT_FALSE(ModuleIcones::NSImageToPictureHQ(nullptr, 48));
}

TEST(IconRendering, AnImageWithoutPixelsKeepsItsOwnSize)
{
    FakeImage image;
    // With no pixels, the image is not resized, and its own 20 by 10 area is drawn into the
    // 48-pixel square.
    image.maxPixels = 0;
    image.w = 20;
    image.h = 10;
    const Picture picture = ModuleIcones::NSImageToPictureHQ(&image, 48);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(48, 48));
    EXPECT_TRUE(image.sizesSet.isEmpty());
    ASSERT_EQ(image.draws.size(), 1);
    EXPECT_EQ(image.draws[0].second, QRectF(0, 0, 20, 10)) << "its whole area is drawn onto the picture";
}

TEST(IconRendering, ARenderingErrorIsLoggedOnceAndGivesTheImagesOwnCopy)
{
    LogCapture log;
    FakeImage image;
    image.drawFails = true;
    const Picture picture = ModuleIcones::NSImageToPictureHQ(&image, 48);
    ASSERT_TRUE(picture);
    // When the draw throws, the error message is logged with an "Erreur: " prefix, and the image's
    // own copy is returned.
    EXPECT_EQ(picture->size(), QSize(96, 96)) << "the copy keeps the double size set before the draw";
    EXPECT_EQ(log.lines, QStringList({"Erreur: image illisible"}));
}

TEST(IconRendering, WithoutADrawingSurfaceTheImagesOwnCopyIsGiven)
{
    LogCapture log;
    FakeImage image;
    // Half of int's maximum plus one, so doubling it passes int's range: 1073741824 doubled is
    // 2147483648, one past 2147483647.
    const qint64 tooLarge = qint64(std::numeric_limits<int>::max()) / 2 + 1;
    const Picture picture = ModuleIcones::NSImageToPictureHQ(&image, tooLarge);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(image.draws.isEmpty());
    // The resize to twice the size still happens before the surface is found too large to draw on.
    EXPECT_EQ(image.sizesSet, QList<QSizeF>({{double(tooLarge * 2), double(tooLarge * 2)}}));
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST(IconLoading, FallsBackSilentlyToTheFileIcon)
{
    LogCapture log;
    FakeWorkspaceIcons icons;
    // With no workspace image, an invalid one or a throwing workspace, the marker comes back and
    // nothing is logged.
    EXPECT_EQ(ModuleIcones::ChargerIconeOriginale("/A.app", 48), icons.marker) << "no workspace image";

    icons.next = std::make_unique<FakeImage>();
    icons.next->valid = false;
    EXPECT_EQ(ModuleIcones::ChargerIconeOriginale("/A.app", 48), icons.marker) << "an invalid image";

    icons.iconForFileFails = true;
    EXPECT_EQ(ModuleIcones::ChargerIconeOriginale("/A.app", 48), icons.marker) << "a failing workspace";
    EXPECT_TRUE(log.lines.isEmpty());

    icons.iconForFileFails = false;
    icons.next = std::make_unique<FakeImage>();
    icons.next->drawFails = true;
    icons.next->copyFails = true;
    // A failing draw is logged once; the failing copy that follows is not logged, and the file
    // icon is returned.
    EXPECT_EQ(ModuleIcones::ChargerIconeOriginale("/A.app", 48), icons.marker) << "the image's own copy failing too";
    EXPECT_EQ(log.lines, QStringList({"Erreur: image illisible"}));

    icons.next = std::make_unique<FakeImage>();
    const Picture rendered = ModuleIcones::ChargerIconeOriginale("/A.app", 48);
    EXPECT_NE(rendered, icons.marker);
    // A working image renders at 48 pixels, the default ratio giving one pixel per point.
    EXPECT_EQ(rendered->size(), QSize(48, 48));
}

// Real bundles: Info.plist and icon files of open-source applications.
TEST(IconLoading, RealIconsComeBackAtTheSizeWithTheirTransparency)
{
    ScanFixture f;
    const QString data = QStringLiteral(MOXEL_TEST_DATA);
    const struct {
        const char* plist;
        const char* icns;
        const char* iconName;
    } bundles[] = {
        {"Sloth-Info.plist", "Sloth-sloth.icns", "sloth.icns"},
        {"gzdoom-Info.plist", "gzdoom-zdoom.icns", "zdoom.icns"},
    };
    for (const auto& bundle : bundles) {
        QFile plist(data + "/plists/" + bundle.plist);
        QFile icns(data + "/icns/" + bundle.icns);
        ASSERT_TRUE(plist.open(QIODevice::ReadOnly) && icns.open(QIODevice::ReadOnly));
        const QString path = f.addBundleWithInfo(f.applications(), QString(bundle.plist) + ".app", plist.readAll());
        ASSERT_TRUE(sample_bundles::WriteFile(path + "/Contents/Resources/" + bundle.iconName, icns.readAll()));
        // 16, 95 and 300 cover small, mid and large sizes; transparent corners and an opaque
        // centre show the alpha survives scaling.
        for (qint64 size : {16, 95, 300}) {
            const Picture icon = ModuleIcones::ChargerIconeOriginale(path, size);
            ASSERT_TRUE(icon) << bundle.icns;
            EXPECT_EQ(icon->size(), QSize(size, size)) << bundle.icns;
            EXPECT_TRUE(transparentAt(*icon, 0, 0)) << bundle.icns << " at " << size;
            EXPECT_FALSE(transparentAt(*icon, size / 2, size / 2)) << bundle.icns << " at " << size;
        }
    }
    EXPECT_TRUE(f.log.lines.isEmpty());
}

// A PNG whose data ends before its last rows: its header is sound, and it
// fails only once nearly all of it is decoded ("Not enough image data").
QByteArray pngCutShort(int side)
{
    QImage picture = sample_bundles::DrawIcon(Qt::darkCyan, sample_bundles::Shape::Ring, side);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, "PNG"));
    // Four bytes before the IDAT type is the chunk's big-endian length field.
    const qsizetype data = png.indexOf("IDAT") - 4;
    const quint32 length = qFromBigEndian<quint32>(png.constData() + data);
    // Keeps the type and the first three quarters of the data; for example, a length of 1000 keeps
    // 4 + 750 bytes.
    QByteArray chunk = png.mid(data + 4, 4 + length * 3 / 4); // its type and the first three quarters of its data
    // Computes the CRC-32 that PNG requires over the kept type and data, so the chunk passes its
    // check and fails only when decompression runs short.
    quint32 crc = 0xffffffff;
    for (const char byte : chunk) {
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0u - (crc & 1)));
    }
    QByteArray header(4, '\0'), check(4, '\0');
    // The new length excludes the 4 type bytes.
    qToBigEndian<quint32>(quint32(chunk.size() - 4), header.data());
    qToBigEndian<quint32>(~crc, check.data());
    // Keeps everything before the first IDAT, then the shortened chunk, then the IEND chunk from
    // its length field on, so any later IDAT chunks are dropped.
    return png.left(data) + header + chunk + check + png.mid(png.indexOf("IEND") - 4);
}

TEST(IconLoading, PicturesThatFailOnlyOnceDecodedCostAFewDecodes)
{
    // Every compressed entry, each cut short: a render tries the best, then
    // the next ones, and the file icon falls back on the same file.
    QList<QPair<QByteArray, QByteArray>> pictures;
    for (const auto& [type, side] : {std::pair{"icp4", 16}, {"icp5", 32}, {"icp6", 64}, {"ic07", 128}, {"ic08", 256},
                                     {"ic09", 512}, {"ic10", 1024}, {"ic11", 32}, {"ic12", 64}, {"ic13", 256},
                                     {"ic14", 512}})
        pictures.append({type, pngCutShort(side)});
    ScanFixture f;
    const QString bundle = f.addBundleWithInfo(f.applications(), "Coupée.app",
                                               "<plist><dict><key>CFBundleIconFile</key><string>AppIcon</string>"
                                               "</dict></plist>");
    ASSERT_TRUE(sample_bundles::WriteFile(bundle + "/Contents/Resources/AppIcon.icns",
                                          sample_bundles::IcnsContainer(pictures)));
    // The file icon for a bundle that does not exist is the generic picture the loader falls back
    // to.
    const Picture generic = platform::use<platform::WorkspaceIcons>().fileIcon(f.root() + "/Absent.app", 190);

    // IcnsPixelsDecoded is read before and after the one load, so only its decoding is counted.
    const qint64 before = platform::linux_impl::IcnsPixelsDecoded();
    const Picture icon = ModuleIcones::ChargerIconeOriginale(bundle, 95, 2.0);
    const qint64 decoded = platform::linux_impl::IcnsPixelsDecoded() - before;
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), QSize(190, 190));
    EXPECT_EQ(QImage(*icon), QImage(*generic)) << "the generic picture";
    // The two 256-pixel pictures, where every picture decoded twice over is 3.5 million pixels.
    EXPECT_LE(decoded, 2 * 256 * 256);
    // Every failed entry together produces one log line.
    EXPECT_EQ(f.log.lines, QStringList({"Erreur: aucune image lisible dans l'icône"}));
}

} // namespace
