#include "platform/linux/icons/icns_old_formats.h"

#include <QtEndian>

#include <cstring>
#include <vector>

namespace platform::linux_impl {

namespace {

const QByteArrayView kArgbMagic("ARGB", 4);

// Unpacks run-length coded planes of `count` samples each into `planes`,
// one after the other: a byte below 0x80 copies the next byte + 1 bytes, one
// of 0x80 or more repeats the next byte (its value - 125) times. Returns
// where the data ends, or -1 when the planes are cut short. A run never
// writes past its plane: longer runs are cut there.
qsizetype unpackPlanes(QByteArrayView data, qsizetype at, int planes, qsizetype count, uchar* out)
{
    const auto* in = reinterpret_cast<const uchar*>(data.data());
    const qsizetype end = data.size();
    for (int plane = 0; plane < planes; ++plane) {
        uchar* target = out + plane * count;
        qsizetype filled = 0;
        while (filled < count) {
            if (at >= end)
                return -1;
            const uchar code = in[at++];
            if (code < 0x80) {
                const qsizetype run = std::min<qsizetype>(code + 1, count - filled);
                if (end - at < code + 1)
                    return -1;
                std::memcpy(target + filled, in + at, size_t(run));
                at += code + 1;
                filled += run;
            } else {
                if (at >= end)
                    return -1;
                const qsizetype run = std::min<qsizetype>(code - 125, count - filled);
                std::memset(target + filled, in[at++], size_t(run));
                filled += run;
            }
        }
    }
    return at;
}

// The premultiplied picture of the planes: alpha (null: opaque), red, green, blue.
QImage fromPlanes(int side, const uchar* alpha, const uchar* red, const uchar* green, const uchar* blue)
{
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return picture;
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const qsizetype row = qsizetype(y) * side;
        for (int x = 0; x < side; ++x) {
            const qsizetype at = row + x;
            const int a = alpha ? alpha[at] : 255;
            line[x] = qPremultiply(qRgba(red[at], green[at], blue[at], a));
        }
    }
    return picture;
}

// The mask's samples for a picture of `count` pixels: the whole chunk, or
// its second half when it follows a 1-bit picture of the same size. None
// when its size fits neither: the picture is then opaque.
const uchar* maskSamples(QByteArrayView mask, qsizetype count)
{
    if (mask.size() == count)
        return reinterpret_cast<const uchar*>(mask.data());
    if (mask.size() == 2 * count)
        return reinterpret_cast<const uchar*>(mask.data()) + count;
    return nullptr;
}

} // namespace

QImage DecodeIcnsRunLength(QByteArrayView data, QByteArrayView mask, int side)
{
    if (side < 1 || side > 1024)
        return {};
    const qsizetype count = qsizetype(side) * side;
    const uchar* alpha = maskSamples(mask, count);
    // Stored whole: red, green, blue and an unused byte a pixel.
    if (data.size() == count * 4) {
        std::vector<uchar> planes(size_t(count) * 3);
        const auto* in = reinterpret_cast<const uchar*>(data.data());
        for (qsizetype i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
                planes[size_t(c * count + i)] = in[i * 4 + c];
        return fromPlanes(side, alpha, planes.data(), planes.data() + count, planes.data() + 2 * count);
    }
    // The 128-pixel form begins with four bytes of zeros.
    const qsizetype start = data.size() >= 4 && qFromBigEndian<quint32>(data.data()) == 0 ? 4 : 0;
    std::vector<uchar> planes(size_t(count) * 3);
    if (unpackPlanes(data, start, 3, count, planes.data()) < 0)
        return {};
    return fromPlanes(side, alpha, planes.data(), planes.data() + count, planes.data() + 2 * count);
}

bool IsIcnsArgb(QByteArrayView data)
{
    return data.startsWith(kArgbMagic);
}

QImage DecodeIcnsArgb(QByteArrayView data, int side)
{
    if (side < 1 || side > 1024 || !IsIcnsArgb(data))
        return {};
    const qsizetype count = qsizetype(side) * side;
    std::vector<uchar> planes(size_t(count) * 4);
    if (unpackPlanes(data, kArgbMagic.size(), 4, count, planes.data()) < 0)
        return {};
    return fromPlanes(side, planes.data(), planes.data() + count, planes.data() + 2 * count, planes.data() + 3 * count);
}

} // namespace platform::linux_impl
