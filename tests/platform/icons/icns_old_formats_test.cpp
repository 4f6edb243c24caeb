/*
 * Tests the decoders for older ICNS entry kinds: run-length compressed RGB with a separate mask,
 * and ARGB. Real .icns files from the test data are split with ReadIcnsEntries and each entry
 * decoded with DecodeIcnsEntry is compared either with Qt's own icns plugin reading the same entry
 * or with the file's PNG artwork of the same size. A table of hand-made byte strings then drives
 * DecodeIcnsRunLength and DecodeIcnsArgb directly, fixing which damaged input gives a null image
 * and how runs and masks are handled.
 */
#include "platform/linux/icons/icns_file.h"
#include "platform/linux/icons/icns_old_formats.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using platform::linux_impl::DecodeIcnsArgb;
using platform::linux_impl::DecodeIcnsEntry;
using platform::linux_impl::DecodeIcnsRunLength;
using platform::linux_impl::IcnsEntry;
using platform::linux_impl::ReadIcnsEntries;

QByteArray realIcns(const char* name)
{
    QFile file(QStringLiteral(MOXEL_TEST_DATA "/icns/") + QLatin1String(name));
    // EXPECT rather than ASSERT: an unreadable file returns empty bytes and the caller's checks
    // then fail.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The entry as Qt's ICNS plugin decodes it: alone in a container with its mask.
QImage decodedByQt(const QByteArray& icns, const IcnsEntry& entry)
{
    QByteArray single("icns\0\0\0\0", 8);
    single.append(icns.mid(entry.offset, entry.length));
    single.append(icns.mid(entry.maskOffset, entry.maskLength));
    qToBigEndian<quint32>(quint32(single.size()), single.data() + 4);
    QBuffer buffer(&single);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, "icns").read();
}

QImage premultiplied(const QImage& image)
{
    // Both sides of each comparison are brought to premultiplied ARGB32 before pixels are
    // compared.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(IcnsOldFormats, RunLengthPicturesHaveQtsPluginsPixels)
{
    int compared = 0;
    for (const char* file : {"Flycut-jumpcut.icns", "macvim-MacVim-generic.icns", "wezterm-terminal.icns",
                             "gzdoom-zdoom.icns"}) {
        const QByteArray icns = realIcns(file);
        for (const IcnsEntry& entry : ReadIcnsEntries(icns)) {
            // Only the run-length kinds, whose type codes end in "32", are compared with Qt.
            if (!QByteArrayView(entry.type).endsWith("32"))
                continue;
            const QImage ours = DecodeIcnsEntry(icns, entry);
            ASSERT_EQ(ours.size(), QSize(entry.pixels, entry.pixels)) << file << " " << entry.type.constData();
            EXPECT_EQ(ours, premultiplied(decodedByQt(icns, entry))) << file << " " << entry.type.constData();
            ++compared;
        }
    }
    // Eleven run-length entries across the four files; a different count means entries were
    // skipped or misread.
    EXPECT_EQ(compared, 11) << "the is32, il32, ih32 and it32 of the four files";
}

TEST(IcnsOldFormats, ArgbPicturesShowTheArtworkOfThePngOfTheirSize)
{
    const QByteArray icns = realIcns("Sloth-sloth.icns");
    std::map<QByteArray, QImage> decoded;
    for (const IcnsEntry& entry : ReadIcnsEntries(icns))
        decoded[entry.type] = premultiplied(DecodeIcnsEntry(icns, entry));
    // The 32-pixel PNG artwork; the ARGB entries are compared with it at 32 and scaled to 16.
    const QImage png32 = decoded["ic11"];
    const QImage png16 = png32.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (const auto& [type, png] : {std::pair{"ic05", png32}, std::pair{"ic04", png16}}) {
        const QImage argb = decoded[type];
        ASSERT_EQ(argb.size(), png.size()) << type;
        qint64 difference = 0;
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb a = argb.pixel(x, y), b = png.pixel(x, y);
                difference += std::abs(qAlpha(a) - qAlpha(b)) + std::abs(qRed(a) - qRed(b))
                              + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        // Mean absolute difference per channel must stay under 12 of 255, allowing for scaling and
        // compression.
        EXPECT_LT(double(difference) / (4.0 * argb.width() * argb.height()), 12.0) << type;
        // The corner lies outside the artwork's shape, so it must be fully transparent.
        EXPECT_EQ(qAlpha(argb.pixel(0, 0)), 0) << type << ": transparent around its shape";
    }
}

TEST(IcnsOldFormats, DamagedPlanesAreRefusedAndRunsStayInTheirPlane)
{
    // Four pixels a side: 16 samples a plane. 0x8d repeats the next byte 16 times.
    const QByteArray plane("\x8d\x40", 2);
    const QByteArray longRun("\xff\x40", 2); // 130 repeats, cut at the plane's end
    const QByteArray mask(16, '\x80');
    const struct {
        const char* why;
        QByteArray data;
        QByteArray mask;
        bool decodes;
        int alpha;
    } rows[] = {
        {"three planes", plane + plane + plane, mask, true, 0x80},
        {"zeros before the planes", QByteArray(4, '\0') + plane + plane + plane, mask, true, 0x80},
        {"runs longer than their plane", longRun + longRun + longRun, mask, true, 0x80},
        {"a mask of another size makes it opaque", plane + plane + plane, mask.left(15), true, 0xff},
        {"no mask", plane + plane + plane, QByteArray(), true, 0xff},
        {"the last plane missing", plane + plane, mask, false, 0},
        {"a literal run cut short", plane + plane + QByteArray("\x0f\x01\x02", 3), mask, false, 0},
        {"a repeat without its byte", plane + plane + QByteArray("\x8d", 1), mask, false, 0},
        {"nothing", QByteArray(), mask, false, 0},
    };
    for (const auto& row : rows) {
        // Side 4, so every plane holds 16 samples; a missing or cut-short plane gives a null
        // image.
        const QImage picture = DecodeIcnsRunLength(row.data, row.mask, 4);
        ASSERT_EQ(!picture.isNull(), row.decodes) << row.why;
        if (row.decodes) {
            EXPECT_EQ(picture.size(), QSize(4, 4)) << row.why;
            // The last pixel shows the mask reached the end: 0x80 from the mask, 0xff when the
            // mask is absent or of the wrong size.
            EXPECT_EQ(qAlpha(picture.pixel(3, 3)), row.alpha) << row.why;
        }
    }
    // After the "ARGB" tag come four planes, alpha first; with every sample 0x40 the first pixel
    // is 0x40 in each channel, premultiplied.
    EXPECT_TRUE(DecodeIcnsArgb("ARGB" + plane + plane + plane, 4).isNull()) << "the fourth plane missing";
    EXPECT_EQ(DecodeIcnsArgb("ARGB" + plane + plane + plane + plane, 4).pixel(0, 0), qPremultiply(qRgba(0x40, 0x40, 0x40, 0x40)));
}

} // namespace
