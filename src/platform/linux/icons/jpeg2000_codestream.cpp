#include "platform/linux/icons/jpeg2000_codestream.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <vector>

namespace platform::linux_impl {

namespace {

constexpr quint16 kCod = 0xff52, kCoc = 0xff53, kPoc = 0xff5f, kSot = 0xff90, kSod = 0xff93, kEoc = 0xffd9;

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
// The decoder walks every packet the headers declare, one per layer of each
// precinct of each resolution of each component of each tile, whether it
// holds data or not, at about 40 ns each: 4 KB declaring 60,000 layers of
// 24,576 packets took minutes. The real icons hold 24 packets (one layer,
// six resolutions, four components, one precinct each); an archival profile
// of 25 layers and 128 to 256-sample precincts would hold about 2,700 at
// 1,024 pixels; the structures the bounds above allow, a few tens of
// thousands a layer. 65,536 are walked in about 3 ms.
constexpr quint64 kMaxPackets = 65536;

struct SizeMarker {
    quint64 xsiz = 0, ysiz = 0, xOffset = 0, yOffset = 0;
    quint64 tileWidth = 0, tileHeight = 0, tileX = 0, tileY = 0;
    int components = 0;
    quint64 across = 0, down = 0; // tiles

    quint64 tiles() const { return across * down; }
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
    SizeMarker size;
    size.components = qFromBigEndian<quint16>(bytes + 40);
    if (size.components < 1 || size.components > kJpeg2000MaxComponents || segmentLength != 38 + 3 * size.components
        || codestream.size() < 4 + segmentLength)
        return std::nullopt;
    size.xsiz = u32(8), size.ysiz = u32(12), size.xOffset = u32(16), size.yOffset = u32(20);
    size.tileWidth = u32(24), size.tileHeight = u32(28), size.tileX = u32(32), size.tileY = u32(36);
    if (size.xOffset >= size.xsiz || size.yOffset >= size.ysiz || size.tileWidth == 0 || size.tileHeight == 0
        || size.tileX > size.xOffset || size.tileY > size.yOffset || size.tileX + size.tileWidth <= size.xOffset
        || size.tileY + size.tileHeight <= size.yOffset)
        return std::nullopt;
    for (int c = 0; c < size.components; ++c) {
        const auto* component = reinterpret_cast<const uchar*>(bytes + kFixedBytes + 3 * c);
        const int precision = (component[0] & 0x7f) + 1;
        if (precision > kJpeg2000MaxPrecision || component[1] != 1 || component[2] != 1)
            return std::nullopt;
    }
    size.across = (size.xsiz - size.tileX + size.tileWidth - 1) / size.tileWidth;
    size.down = (size.ysiz - size.tileY + size.tileHeight - 1) / size.tileHeight;
    return size;
}

// A coding style of a COD or COC segment, from its decomposition levels on;
// `precincts`: it lists precinct sizes.
struct CodingStyle {
    QByteArrayView bytes;
    bool precincts = false;

    int byte(qsizetype at) const { return int(uchar(bytes[at])); }
    int levels() const { return byte(0); }
    // The precinct size's exponents (width's, height's) at resolution `r`.
    std::pair<int, int> precinctExponents(int r) const
    {
        if (!precincts)
            return {15, 15}; // the largest
        const int sizes = byte(5 + r);
        return {sizes & 0x0f, sizes >> 4};
    }
};

// Whether a coding style is whole and stays within the bounds above.
bool codingStyleBounded(const CodingStyle& style)
{
    constexpr qsizetype kFixedBytes = 5; // levels, code-block width and height, code-block style, transform
    if (style.bytes.size() < kFixedBytes || style.levels() > kMaxLevels
        || style.byte(1) + 2 + style.byte(2) + 2 < kMinCodeBlockExponents)
        return false;
    if (!style.precincts)
        return true;
    const int resolutions = style.levels() + 1;
    if (style.bytes.size() < kFixedBytes + resolutions)
        return false;
    for (int r = 0; r < resolutions; ++r) {
        const auto [width, height] = style.precinctExponents(r);
        if (width < kMinPrecinctExponent || height < kMinPrecinctExponent)
            return false;
    }
    return true;
}

// The coding styles of one header: the main header's, or those of one tile's
// tile-part headers together. Each at most once, as the format has them.
struct HeaderStyles {
    std::optional<CodingStyle> cod;
    int layers = 0; // the COD's
    std::array<std::optional<CodingStyle>, kJpeg2000MaxComponents> coc;
};

// Takes a COD or COC segment into its header's styles; false when it is
// malformed, out of bounds, or the header has one already.
bool takeCodingStyle(quint16 marker, QByteArrayView segment, int components, HeaderStyles& header)
{
    if (marker == kCod) { // its flags, progression, layers (two bytes) and transform, then the style
        if (header.cod || segment.size() < 5)
            return false;
        header.cod = CodingStyle{segment.sliced(5), (uchar(segment[0]) & 1) != 0};
        header.layers = qFromBigEndian<quint16>(segment.data() + 2);
        return header.layers > 0 && codingStyleBounded(*header.cod);
    }
    // The component (one byte: at most four of them), its flags, then the style.
    if (segment.size() < 2)
        return false;
    const int component = uchar(segment[0]);
    if (component >= components || header.coc[size_t(component)])
        return false;
    auto& style = header.coc[size_t(component)];
    style = CodingStyle{segment.sliced(2), (uchar(segment[1]) & 1) != 0};
    return codingStyleBounded(*style);
}

// The coding styles of the main header and of each tile; none when a header
// is malformed or names a progression order change (which would have the
// decoder walk the packets once more for each volume it lists, past the
// resolutions there are: no icon needs one).
std::optional<std::pair<HeaderStyles, std::vector<HeaderStyles>>> readCodingStyles(QByteArrayView codestream,
                                                                                   const SizeMarker& size)
{
    HeaderStyles main;
    std::vector<HeaderStyles> tiles(size_t(size.tiles()));
    HeaderStyles* header = &main;
    const char* bytes = codestream.data();
    const qsizetype end = codestream.size();
    const auto done = [&](bool whole) {
        return whole && main.cod ? std::optional(std::pair(main, std::move(tiles))) : std::nullopt;
    };
    qsizetype at = 2; // after the start of codestream
    bool inTilePart = false;
    qsizetype tilePartEnd = 0; // 0: the last tile-part runs to the end
    while (true) {
        if (end - at < 2)
            return done(at == end && !inTilePart);
        const quint16 marker = qFromBigEndian<quint16>(bytes + at);
        if (marker == kEoc)
            return done(!inTilePart);
        if (marker == kSod) { // the tile-part's data, up to its end
            if (!inTilePart)
                return std::nullopt;
            if (tilePartEnd == 0)
                return done(true);
            at = tilePartEnd;
            inTilePart = false;
            continue;
        }
        if (end - at < 4)
            return std::nullopt;
        const qsizetype length = qFromBigEndian<quint16>(bytes + at + 2);
        if (length < 2 || end - at - 2 < length)
            return std::nullopt;
        const QByteArrayView segment = codestream.sliced(at + 4, length - 2);
        if (marker == kSot) { // the tile's index, the tile-part's length from this marker on, then two counts
            if (inTilePart || segment.size() < 8)
                return std::nullopt;
            const quint16 tile = qFromBigEndian<quint16>(segment.data());
            const quint32 tilePartLength = qFromBigEndian<quint32>(segment.data() + 2);
            if (tile >= tiles.size()
                || (tilePartLength != 0 && (tilePartLength < 14 || tilePartLength > quint64(end - at))))
                return std::nullopt;
            tilePartEnd = tilePartLength != 0 ? at + qsizetype(tilePartLength) : 0;
            inTilePart = true;
            header = &tiles[tile];
        } else if (marker == kCod || marker == kCoc) {
            if (!takeCodingStyle(marker, segment, size.components, *header))
                return std::nullopt;
        } else if (marker == kPoc) {
            return std::nullopt;
        }
        at += 2 + length;
    }
}

quint64 ceilShifted(quint64 value, int shift)
{
    return (value + (quint64(1) << shift) - 1) >> shift;
}

// The precincts of one axis of a resolution spanning [begin, end) of the
// tile-component at full resolution, `scale` levels down.
quint64 precinctsAcross(quint64 begin, quint64 end, int scale, int exponent)
{
    const quint64 low = ceilShifted(begin, scale), high = ceilShifted(end, scale);
    return high > low ? ceilShifted(high, exponent) - (low >> exponent) : 0;
}

// The packets of one layer of a tile-component coded in that style, or more
// than kMaxPackets when it is past that.
quint64 packetsPerLayer(quint64 x0, quint64 y0, quint64 x1, quint64 y1, const CodingStyle& style)
{
    quint64 packets = 0;
    const int levels = style.levels();
    for (int r = 0; r <= levels && packets <= kMaxPackets; ++r) {
        const auto [width, height] = style.precinctExponents(r);
        packets += precinctsAcross(x0, x1, levels - r, width) * precinctsAcross(y0, y1, levels - r, height);
    }
    return packets;
}

// How many packets the decoder would walk, or more than kMaxPackets when it
// is past that. Where styles could compete (the main header's and the tile's,
// a COD's and a COC's), the one of the most packets is counted, whichever the
// decoder takes.
quint64 packetCount(const SizeMarker& size, const HeaderStyles& main, const std::vector<HeaderStyles>& tiles)
{
    quint64 packets = 0;
    for (quint64 t = 0; t < size.tiles(); ++t) {
        const HeaderStyles& tile = tiles[size_t(t)];
        const quint64 p = t % size.across, q = t / size.across;
        const quint64 x0 = std::max(size.tileX + p * size.tileWidth, size.xOffset);
        const quint64 x1 = std::min(size.tileX + (p + 1) * size.tileWidth, size.xsiz);
        const quint64 y0 = std::max(size.tileY + q * size.tileHeight, size.yOffset);
        const quint64 y1 = std::min(size.tileY + (q + 1) * size.tileHeight, size.ysiz);
        quint64 perLayer = 0;
        for (int c = 0; c < size.components; ++c) {
            quint64 most = 0;
            for (const auto* style : {&main.cod, &main.coc[size_t(c)], &tile.cod, &tile.coc[size_t(c)]})
                if (*style)
                    most = std::max(most, packetsPerLayer(x0, y0, x1, y1, **style));
            perLayer += most;
            if (perLayer > kMaxPackets)
                return perLayer;
        }
        packets += perLayer * quint64(tile.cod ? tile.layers : main.layers);
        if (packets > kMaxPackets)
            return packets;
    }
    return packets;
}

} // namespace

std::optional<CodestreamHeaders> ReadCodestreamHeaders(QByteArrayView codestream)
{
    const std::optional<SizeMarker> size = readSizeMarker(codestream);
    if (!size || size->tiles() > kMaxTiles)
        return std::nullopt;
    const auto styles = readCodingStyles(codestream, *size);
    if (!styles || packetCount(*size, styles->first, styles->second) > kMaxPackets)
        return std::nullopt;
    int levels = kMaxLevels;
    const auto fewer = [&levels](const HeaderStyles& header) {
        if (header.cod)
            levels = std::min(levels, header.cod->levels());
        for (const auto& style : header.coc)
            if (style)
                levels = std::min(levels, style->levels());
    };
    fewer(styles->first);
    for (const HeaderStyles& tile : styles->second)
        fewer(tile);
    return CodestreamHeaders{size->xsiz - size->xOffset, size->ysiz - size->yOffset, levels};
}

} // namespace platform::linux_impl
