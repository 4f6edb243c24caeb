#include "platform/linux/icons/jpeg2000_codestream.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <vector>

namespace platform::linux_impl {

namespace {

constexpr quint16 kCod = 0xff52, kCoc = 0xff53, kSot = 0xff90, kSod = 0xff93, kEoc = 0xffd9;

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
// Before its first packet the decoder sets up every code-block of the tile,
// of every resolution whether decoded or not, at about 400 bytes and 2 µs
// each (its state, room for ten segments, its leaves in two tag trees):
// 16,384 code-blocks of 8 samples cost 36 ms and 6 MB a 1,024-pixel picture
// of one component, however little it holds. The real icons' largest
// picture holds 1,036 (64-sample code-blocks, four components); one of
// 32-sample code-blocks would hold 4,096 at 1,024 pixels.
constexpr quint64 kMaxCodeBlocks = 4096;
// A packet that says it holds data walks every code-block of its precinct,
// reading whether it is included (about 12 ns each): a layer's packets walk
// every code-block of the tile once, so the visits are code-blocks × layers.
// Each code-block a packet includes keeps a chunk of data, and a segment for
// every 109 coding passes, to the end of the decode: about 110 bytes a visit
// when each brings the most passes (58,880 of them kept 7.6 MB in a 256-pixel
// picture). 65,535 one-byte packets over 16,384 code-blocks (358 million
// visits) took 0.3 s a picture. The real icons' largest picture makes 1,036;
// an archival profile of 25 layers of 64-sample code-blocks 25,900 at 1,024
// pixels.
constexpr quint64 kMaxCodeBlockVisits = 32768;
// Code-block styles that end a segment at every coding pass or two
// (termination on each pass; the arithmetic coder bypassed) have the decoder
// keep a segment for each pass a packet brings, up to 164 a code-block a
// layer: 312 KB of packets kept 45 MB for 0.4 s in a 256-pixel picture,
// where plain coding of the same passes keeps 1.6 MB. No icon uses one.
constexpr int kSegmentPerPassStyles = 0x01 | 0x04;

struct SizeMarker {
    quint64 xsiz = 0, ysiz = 0, xOffset = 0, yOffset = 0;
    quint64 tileWidth = 0, tileHeight = 0, tileX = 0, tileY = 0;
    int components = 0;
    quint64 across = 0, down = 0; // tiles
    qsizetype segmentLength = 0;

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
    size.segmentLength = segmentLength;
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
    // The code-block size's exponents (width's, height's).
    std::pair<int, int> codeBlockExponents() const { return {byte(1) + 2, byte(2) + 2}; }
    int codeBlockStyle() const { return byte(3); }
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
    if (style.bytes.size() < kFixedBytes || style.levels() > kMaxLevels)
        return false;
    if (const auto [width, height] = style.codeBlockExponents();
        width + height < kMinCodeBlockExponents || (style.codeBlockStyle() & kSegmentPerPassStyles) != 0)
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

// The markers the decoder reads in the main header and in tile-part headers,
// each by the length its segment gives; other markers are refused. The
// decoder takes a marker it does not know for the start of a segment it
// cannot read, and scans the bytes after it, two at a time, for one it
// knows, which it then applies: coding styles hidden there would go
// uncounted. It also fails on a marker out of its place (a second SIZ, a
// main header's marker in a tile-part's, an EOC or SOD before any
// tile-part). These are all the markers the real icons and common encoders
// write, but for a progression order change (POC, refused below) and the
// extensions' multiple component transforms (MCT, MCC, MCO, CBD): none an
// icon needs.
constexpr quint16 kQcd = 0xff5c, kQcc = 0xff5d, kRgn = 0xff5e, kCom = 0xff64;
constexpr quint16 kTlm = 0xff55, kPlm = 0xff57, kPpm = 0xff60, kCrg = 0xff63, kCap = 0xff50, kCpf = 0xff59;
constexpr quint16 kPlt = 0xff58, kPpt = 0xff61;
bool readInMainHeader(quint16 marker)
{
    constexpr std::array kMarkers{kCod, kCoc, kQcd, kQcc, kRgn, kCom, kTlm, kPlm, kPpm, kCrg, kCap, kCpf};
    return std::find(kMarkers.begin(), kMarkers.end(), marker) != kMarkers.end();
}
bool readInTilePartHeader(quint16 marker)
{
    constexpr std::array kMarkers{kCod, kCoc, kQcd, kQcc, kRgn, kCom, kPlt, kPpt};
    return std::find(kMarkers.begin(), kMarkers.end(), marker) != kMarkers.end();
}

// What the headers' coding styles are: those of the main header and of each
// tile, when the headers are `Read` as the decoder reads them.
struct CodingStyles {
    enum { Read, Refused, Cut } outcome = Refused; // Cut: the bytes end first
    HeaderStyles main;
    std::vector<HeaderStyles> tiles;
};

// The coding styles of the main header and of each tile (with `mainOnly`,
// of the main header alone, up to the first tile-part). Refused when a
// header is malformed, holds a marker the decoder would not read by its
// length, or names a progression order change (which would have the decoder
// walk the packets once more for each volume it lists, past the resolutions
// there are: no icon needs one).
CodingStyles readCodingStyles(QByteArrayView codestream, const SizeMarker& size, bool mainOnly)
{
    CodingStyles styles;
    if (!mainOnly)
        styles.tiles.resize(size_t(size.tiles()));
    const auto outcome = [&styles](auto told) {
        styles.outcome = told;
        return styles;
    };
    const auto read = [&]() { return outcome(styles.main.cod ? CodingStyles::Read : CodingStyles::Refused); };
    HeaderStyles* header = &styles.main;
    const char* bytes = codestream.data();
    const qsizetype end = codestream.size();
    // Where the decoder is: in the main header, in a tile-part's header,
    // or past a tile-part's data, where only another tile-part or the end
    // of the codestream may follow.
    enum { MainHeader, TilePartHeader, BetweenTileParts } place = MainHeader;
    qsizetype at = 4 + size.segmentLength; // past the start and the size marker, the first two
    qsizetype tilePartEnd = 0;             // 0: the last tile-part runs to the end
    while (true) {
        if (end - at < 2) // a stream may end after a tile-part's data without its end marker
            return mainOnly ? outcome(CodingStyles::Cut) : place == BetweenTileParts && at == end ? read() : styles;
        const quint16 marker = qFromBigEndian<quint16>(bytes + at);
        if (place == BetweenTileParts && marker == kEoc)
            return read();
        if (place == TilePartHeader && marker == kSod) { // the tile-part's data, up to its end
            if (tilePartEnd == 0)
                return read();
            // The decoder takes the data from what the headers leave of the
            // tile-part, which must hold the SOD marker too.
            if (tilePartEnd - at < 2)
                return styles;
            at = tilePartEnd;
            place = BetweenTileParts;
            continue;
        }
        if (place == MainHeader && marker == kSot && mainOnly)
            return read();
        const bool known = marker == kSot ? place != TilePartHeader
                           : place == MainHeader ? readInMainHeader(marker)
                           : place == TilePartHeader && readInTilePartHeader(marker);
        if (!known)
            return styles;
        if (end - at < 4)
            return mainOnly ? outcome(CodingStyles::Cut) : styles;
        const qsizetype length = qFromBigEndian<quint16>(bytes + at + 2);
        if (length < 2)
            return styles;
        if (end - at - 2 < length)
            return mainOnly ? outcome(CodingStyles::Cut) : styles;
        const QByteArrayView segment = codestream.sliced(at + 4, length - 2);
        if (marker == kSot) { // the tile's index, the tile-part's length from this marker on, then two counts
            if (segment.size() != 8)
                return styles;
            const quint16 tile = qFromBigEndian<quint16>(segment.data());
            const quint32 tilePartLength = qFromBigEndian<quint32>(segment.data() + 2);
            if (tile >= styles.tiles.size()
                || (tilePartLength != 0 && (tilePartLength < 14 || tilePartLength > quint64(end - at))))
                return styles;
            tilePartEnd = tilePartLength != 0 ? at + qsizetype(tilePartLength) : 0;
            place = TilePartHeader;
            header = &styles.tiles[tile];
        } else if (marker == kCod || marker == kCoc) {
            if (!takeCodingStyle(marker, segment, size.components, *header))
                return styles;
        }
        at += 2 + length;
    }
}

// What the decoder will do for a stream, or for one layer of a
// tile-component: the packets it walks, the code-blocks it sets up, and how
// often packets walk them.
struct DecoderWork {
    quint64 packets = 0;
    quint64 codeBlocks = 0;
    quint64 codeBlockVisits = 0;

    bool bounded() const
    {
        return packets <= kMaxPackets && codeBlocks <= kMaxCodeBlocks && codeBlockVisits <= kMaxCodeBlockVisits;
    }
};

// Divisions by 2^shift rounded up and down, of coordinates that may be
// negative, as the decoder makes them.
qint64 ceilShifted(qint64 value, int shift)
{
    return (value + (qint64(1) << shift) - 1) >> shift;
}
qint64 floorShifted(qint64 value, int shift)
{
    return value >> shift;
}

// Samples [begin, end) along one axis.
struct Span {
    qint64 begin = 0, end = 0;

    // The span `offset` before, at 2^-`shift` of the scale.
    Span scaled(qint64 offset, int shift) const
    {
        return {ceilShifted(begin - offset, shift), ceilShifted(end - offset, shift)};
    }
};

// Precincts along one axis: `count` of them, 2^`exponent` samples apart from `start` on.
struct PrecinctGrid {
    qint64 start = 0;
    int exponent = 0;
    quint64 count = 0;
};

// The code-blocks of 2^`exponent` samples the decoder sets up along one axis
// of a band: each precinct's, clipped to the band. Every code-block lies in
// one precinct, as precincts' edges are code-blocks' edges. -1 when a
// precinct would end before it begins, which the decoder would count wrong.
qint64 codeBlocksAlong(Span band, PrecinctGrid precincts, int exponent)
{
    qint64 blocks = 0;
    for (quint64 i = 0; i < precincts.count; ++i) {
        const qint64 from = std::max(precincts.start + (qint64(i) << precincts.exponent), band.begin);
        const qint64 to = std::min(precincts.start + (qint64(i + 1) << precincts.exponent), band.end);
        const qint64 along = ceilShifted(to, exponent) - floorShifted(from, exponent);
        if (along < 0)
            return -1;
        blocks += along;
    }
    return blocks;
}

// The packets and code-blocks of one layer of the tile-component spanning
// `x` × `y`, coded in that style; past a bound (possibly not all counted)
// when the stream would be. The decoder sets up the code-blocks of every
// resolution, decoded or not, and reads every packet's header.
DecoderWork layerWork(Span x, Span y, const CodingStyle& style)
{
    constexpr DecoderWork kPast{kMaxPackets + 1, 0, 0};
    DecoderWork work;
    const int levels = style.levels();
    const auto [blockWidth, blockHeight] = style.codeBlockExponents();
    for (int r = 0; r <= levels; ++r) {
        const int scale = levels - r;
        const Span resolutionX = x.scaled(0, scale), resolutionY = y.scaled(0, scale);
        if (resolutionX.begin == resolutionX.end || resolutionY.begin == resolutionY.end)
            continue; // no precinct
        const auto [precinctWidth, precinctHeight] = style.precinctExponents(r);
        // The lowest resolution is one band; each other is three, of half its
        // size, whose precincts are half as large.
        const int half = r == 0 ? 0 : 1;
        const auto grid = [half](Span span, int exponent) {
            const qint64 first = floorShifted(span.begin, exponent);
            return PrecinctGrid{ceilShifted(first << exponent, half), exponent - half,
                                quint64(ceilShifted(span.end, exponent) - first)};
        };
        const PrecinctGrid columns = grid(resolutionX, precinctWidth), rows = grid(resolutionY, precinctHeight);
        work.packets += columns.count * rows.count;
        if (!work.bounded())
            return work; // and each of the loops below stays short
        const int blockColumns = std::min(blockWidth, columns.exponent);
        const int blockRows = std::min(blockHeight, rows.exponent);
        for (int band = half; band <= 3 * half; ++band) {
            // The high-pass bands lie one sample of the resolution past the
            // low-pass one, along x (band 1), y (2) or both (3).
            const qint64 offsetX = qint64(band & 1) << scale, offsetY = qint64(band >> 1) << scale;
            const qint64 blocksAcross = codeBlocksAlong(x.scaled(offsetX, scale + half), columns, blockColumns);
            const qint64 blocksDown = codeBlocksAlong(y.scaled(offsetY, scale + half), rows, blockRows);
            if (blocksAcross < 0 || blocksDown < 0)
                return kPast;
            work.codeBlocks += quint64(blocksAcross) * quint64(blocksDown);
        }
        if (!work.bounded())
            return work;
    }
    return work;
}

// What the decoder would do for the whole stream, past a bound when it is.
// Where styles could compete (the main header's and the tile's, a COD's and
// a COC's), the one of the most packets and the one of the most code-blocks
// are counted, whichever the decoder takes. A packet that holds data walks
// every code-block of its precinct, so each layer walks every code-block of
// its tile.
DecoderWork streamWork(const SizeMarker& size, const HeaderStyles& main, const std::vector<HeaderStyles>& tiles)
{
    DecoderWork work;
    for (quint64 t = 0; t < size.tiles(); ++t) {
        const HeaderStyles& tile = tiles[size_t(t)];
        const quint64 p = t % size.across, q = t / size.across;
        const Span x{qint64(std::max(size.tileX + p * size.tileWidth, size.xOffset)),
                     qint64(std::min(size.tileX + (p + 1) * size.tileWidth, size.xsiz))};
        const Span y{qint64(std::max(size.tileY + q * size.tileHeight, size.yOffset)),
                     qint64(std::min(size.tileY + (q + 1) * size.tileHeight, size.ysiz))};
        DecoderWork layer;
        for (int c = 0; c < size.components; ++c) {
            DecoderWork most;
            for (const auto* style : {&main.cod, &main.coc[size_t(c)], &tile.cod, &tile.coc[size_t(c)]}) {
                if (!*style)
                    continue;
                const DecoderWork work = layerWork(x, y, **style);
                most.packets = std::max(most.packets, work.packets);
                most.codeBlocks = std::max(most.codeBlocks, work.codeBlocks);
            }
            layer.packets += most.packets;
            layer.codeBlocks += most.codeBlocks;
            if (!layer.bounded())
                return layer;
        }
        const quint64 layers = quint64(tile.cod ? tile.layers : main.layers);
        work.packets += layer.packets * layers;
        work.codeBlocks += layer.codeBlocks;
        work.codeBlockVisits += layer.codeBlocks * layers;
        if (!work.bounded())
            return work;
    }
    return work;
}

// The headers declared, as the whole stream's headers tell them or (with
// `mainOnly`) its main header's, counting one layer there, the fewest a
// tile may hold; none when they are refused, or (`mainOnly`) when the bytes
// end before the main header does.
struct HeadersRead {
    bool whole = true;
    std::optional<CodestreamHeaders> declared;
};
HeadersRead readHeaders(QByteArrayView codestream, bool mainOnly)
{
    const std::optional<SizeMarker> size = readSizeMarker(codestream);
    if (!size || size->tiles() > kMaxTiles)
        return {};
    CodingStyles styles = readCodingStyles(codestream, *size, mainOnly);
    if (styles.outcome == CodingStyles::Cut)
        return {false, {}};
    if (styles.outcome != CodingStyles::Read)
        return {};
    if (mainOnly) { // read as a stream whose tiles have no header of their own
        styles.main.layers = 1;
        styles.tiles.resize(size_t(size->tiles()));
    }
    if (!streamWork(*size, styles.main, styles.tiles).bounded())
        return {};
    int levels = kMaxLevels;
    const auto fewer = [&levels](const HeaderStyles& header) {
        if (header.cod)
            levels = std::min(levels, header.cod->levels());
        for (const auto& style : header.coc)
            if (style)
                levels = std::min(levels, style->levels());
    };
    fewer(styles.main);
    for (const HeaderStyles& tile : styles.tiles)
        fewer(tile);
    return {true, CodestreamHeaders{size->xsiz - size->xOffset, size->ysiz - size->yOffset, levels}};
}

} // namespace

std::optional<CodestreamHeaders> ReadCodestreamHeaders(QByteArrayView codestream)
{
    return readHeaders(codestream, false).declared;
}

MainHeaderReading ReadMainCodestreamHeader(QByteArrayView codestreamStart)
{
    // The size marker's segment, whole, before anything is told.
    if (codestreamStart.size() < 6 || codestreamStart.size() < 4 + qFromBigEndian<quint16>(codestreamStart.data() + 4))
        return {};
    const HeadersRead read = readHeaders(codestreamStart, true);
    return {read.whole, read.declared};
}

} // namespace platform::linux_impl
