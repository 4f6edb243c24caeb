#include "platform/linux/icons/jpeg2000_codestream.h"

#include <QtEndian>

#include <algorithm>

namespace platform::linux_impl {

namespace {

// What a picture of an icon may ask of the decoder. Each bound holds for
// every real icon by far; past it the stream is taken as damaged, before a
// byte of it is decoded.
constexpr quint64 kMaxTiles = 256;
// Coding styles below these make the decoder keep a precinct or a code-block
// for every few samples: a valid 512-pixel picture of 4 × 4 precincts takes
// 2.6 s and 160 MB to decode, one of 16 × 16 precincts or 8 × 8 code-blocks
// stays under 50 MB at 1,024 pixels.
constexpr int kMinPrecinctExponent = 4;   // 16 samples a side
constexpr int kMinCodeBlockExponents = 6; // width's and height's together: 64 samples
constexpr int kMaxLevels = 32;            // as many as the format allows

struct SizeMarker {
    quint64 width = 0;
    quint64 height = 0;
    quint64 tiles = 0;
};

// The image and tile sizes the codestream's main header declares; none when
// the header is malformed or asks for what no icon needs (more components,
// deeper samples, subsampled components).
std::optional<SizeMarker> readSizeMarker(QByteArrayView codestream)
{
    // Start and size markers, the segment's length, capabilities, eight
    // 32-bit sizes and offsets, the component count, then three bytes a component.
    constexpr qsizetype kFixedBytes = 42;
    if (codestream.size() < kFixedBytes || !codestream.startsWith(kJpeg2000CodestreamStart))
        return std::nullopt;
    const char* bytes = codestream.data();
    const auto u32 = [bytes](qsizetype at) { return quint64(qFromBigEndian<quint32>(bytes + at)); };
    const qsizetype segmentLength = qFromBigEndian<quint16>(bytes + 4);
    const int components = qFromBigEndian<quint16>(bytes + 40);
    if (components < 1 || components > kJpeg2000MaxComponents || segmentLength != 38 + 3 * components
        || codestream.size() < 4 + segmentLength)
        return std::nullopt;
    const quint64 xsiz = u32(8), ysiz = u32(12), xOffset = u32(16), yOffset = u32(20);
    const quint64 tileWidth = u32(24), tileHeight = u32(28), tileX = u32(32), tileY = u32(36);
    if (xOffset >= xsiz || yOffset >= ysiz || tileWidth == 0 || tileHeight == 0 || tileX > xOffset || tileY > yOffset
        || tileX + tileWidth <= xOffset || tileY + tileHeight <= yOffset)
        return std::nullopt;
    for (int c = 0; c < components; ++c) {
        const auto* component = reinterpret_cast<const uchar*>(bytes + kFixedBytes + 3 * c);
        const int precision = (component[0] & 0x7f) + 1;
        if (precision > kJpeg2000MaxPrecision || component[1] != 1 || component[2] != 1)
            return std::nullopt;
    }
    const quint64 across = (xsiz - tileX + tileWidth - 1) / tileWidth;
    const quint64 down = (ysiz - tileY + tileHeight - 1) / tileHeight;
    return SizeMarker{xsiz - xOffset, ysiz - yOffset, across * down};
}

// Whether a coding style (of a COD or COC segment, from its decomposition
// levels on) stays within the bounds above; `precincts`: it lists precinct
// sizes. Lowers `levels` to its decomposition levels when fewer.
bool codingStyleBounded(QByteArrayView style, bool precincts, int& levels)
{
    constexpr qsizetype kFixedBytes = 5; // levels, code-block width and height, code-block style, transform
    if (style.size() < kFixedBytes)
        return false;
    const auto byte = [style](qsizetype at) { return int(uchar(style[at])); };
    levels = std::min(levels, byte(0));
    if (byte(1) + 2 + byte(2) + 2 < kMinCodeBlockExponents)
        return false;
    if (!precincts)
        return true; // the largest precincts
    const int resolutions = byte(0) + 1;
    if (style.size() < kFixedBytes + resolutions)
        return false;
    for (int r = 0; r < resolutions; ++r) {
        const int sizes = byte(kFixedBytes + r);
        if ((sizes & 0x0f) < kMinPrecinctExponent || (sizes >> 4) < kMinPrecinctExponent)
            return false;
    }
    return true;
}

// Whether every coding style of the codestream, in its main header and in
// each tile-part's header, is bounded. False too when a header is malformed.
// `levels`: the fewest decomposition levels any of them names.
bool codingStylesBounded(QByteArrayView codestream, int& levels)
{
    constexpr quint16 kCod = 0xff52, kCoc = 0xff53, kSot = 0xff90, kSod = 0xff93, kEoc = 0xffd9;
    const char* bytes = codestream.data();
    const qsizetype size = codestream.size();
    qsizetype at = 2; // after the start of codestream
    bool inTilePart = false;
    qsizetype tilePartEnd = 0; // 0: the last tile-part runs to the end
    while (true) {
        if (size - at < 2)
            return at == size && !inTilePart;
        const quint16 marker = qFromBigEndian<quint16>(bytes + at);
        if (marker == kEoc)
            return !inTilePart;
        if (marker == kSod) { // the tile-part's data, up to its end
            if (!inTilePart)
                return false;
            if (tilePartEnd == 0)
                return true;
            at = tilePartEnd;
            inTilePart = false;
            continue;
        }
        if (size - at < 4)
            return false;
        const qsizetype length = qFromBigEndian<quint16>(bytes + at + 2);
        if (length < 2 || size - at - 2 < length)
            return false;
        const QByteArrayView segment = codestream.sliced(at + 4, length - 2);
        if (marker == kSot) { // the tile's index, the tile-part's length from this marker on, then two counts
            if (inTilePart || segment.size() < 8)
                return false;
            const quint32 tilePartLength = qFromBigEndian<quint32>(segment.data() + 2);
            if (tilePartLength != 0 && (tilePartLength < 14 || tilePartLength > quint64(size - at)))
                return false;
            tilePartEnd = tilePartLength != 0 ? at + qsizetype(tilePartLength) : 0;
            inTilePart = true;
        } else if (marker == kCod) { // its flags, progression, layers (two bytes) and transform, then the style
            if (segment.size() < 5 || !codingStyleBounded(segment.sliced(5), uchar(segment[0]) & 1, levels))
                return false;
        } else if (marker == kCoc) { // the component (one byte: at most four of them), its flags, then the style
            if (segment.size() < 2 || !codingStyleBounded(segment.sliced(2), uchar(segment[1]) & 1, levels))
                return false;
        }
        at += 2 + length;
    }
}

} // namespace

std::optional<CodestreamHeaders> ReadCodestreamHeaders(QByteArrayView codestream)
{
    const std::optional<SizeMarker> size = readSizeMarker(codestream);
    int levels = kMaxLevels;
    if (!size || size->tiles > kMaxTiles || !codingStylesBounded(codestream, levels))
        return std::nullopt;
    return CodestreamHeaders{size->width, size->height, levels};
}

} // namespace platform::linux_impl
