#include "platform/linux/icons/icns_file.h"
#include "platform/linux/icons/icns_workspace_image.h"
#include "platform/linux/icons/jpeg2000_picture.h"
#include "sample_bundles/sample_bundles.h"
#include "support/hostile_bundles.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using platform::linux_impl::DecodeIcnsEntry;
using platform::linux_impl::IcnsEntry;
using platform::linux_impl::ReadIcnsEntries;

// Real icons whose pictures of 256, 512 and 1024 pixels are JPEG 2000.
QByteArray wezterm()
{
    QFile file(QStringLiteral(MOXEL_TEST_DATA "/icns/wezterm-terminal.icns"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

IcnsEntry entryOf(const QByteArray& icns, const char* type)
{
    for (const IcnsEntry& entry : ReadIcnsEntries(icns))
        if (entry.type == type)
            return entry;
    ADD_FAILURE() << "no decodable " << type;
    return {};
}

// The chunk's data, without its header.
QByteArray chunkData(const QByteArray& icns, const char* type)
{
    const IcnsEntry entry = entryOf(icns, type);
    return icns.mid(entry.offset + 8, entry.length - 8);
}

QImage premultiplied(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Mean difference of the two pictures' channels, 0 to 255.
double meanDifference(const QImage& a, const QImage& b)
{
    EXPECT_EQ(a.size(), b.size());
    qint64 total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))
                     + std::abs(qAlpha(p) - qAlpha(q));
        }
    return double(total) / (4.0 * a.width() * a.height());
}

TEST(Jpeg2000, IconPicturesShowTheSameArtworkAsTheOlderPictureOfTheFile)
{
    const QByteArray icns = wezterm();
    const QImage reference = premultiplied(DecodeIcnsEntry(icns, entryOf(icns, "it32"))); // 128, run-length coded
    ASSERT_EQ(reference.size(), QSize(128, 128));
    for (const char* type : {"ic08", "ic09", "ic10"}) {
        const IcnsEntry entry = entryOf(icns, type);
        const QImage picture = DecodeIcnsEntry(icns, entry);
        ASSERT_EQ(picture.size(), QSize(entry.pixels, entry.pixels)) << type;
        EXPECT_TRUE(picture.hasAlphaChannel()) << type;
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << type << ": transparent around its shape";
        const QImage smaller = premultiplied(picture).scaled(128, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(meanDifference(smaller, reference), 6.0) << type << ": channels in their places";
    }
}

TEST(Jpeg2000, OnlyTheResolutionsThatCoverTheSizeAskedAreDecoded)
{
    const QByteArray icns = wezterm();
    const IcnsEntry largest = entryOf(icns, "ic10"); // 1024 pixels, five levels of halving
    const struct {
        int atLeast;
        int side;
    } rows[] = {{0, 1024}, {1000, 1024}, {512, 512}, {300, 512}, {190, 256}, {1, 32}};
    for (const auto& row : rows)
        EXPECT_EQ(DecodeIcnsEntry(icns, largest, row.atLeast).size(), QSize(row.side, row.side)) << row.atLeast;
}

// The decoder takes a reduction its main header allows, then fails on a
// tile-part's coding style of fewer levels: no level past the fewest any
// style names is left out.
TEST(Jpeg2000, NoMoreLevelsAreLeftOutThanATilePartsCodingStyleNames)
{
    const QByteArray picture1024 = chunkData(wezterm(), "ic10"); // five levels
    const qsizetype cod = picture1024.indexOf(QByteArray("\xff\x52", 2));
    const auto withTileLevels = [&](int levels) {
        QByteArray style = picture1024.mid(cod, 2 + qFromBigEndian<quint16>(picture1024.constData() + cod + 2));
        style[9] = char(levels);
        return hostile_bundles::WithJpeg2000HeaderBytes(picture1024, style, true);
    };
    const struct {
        const char* why;
        int tileLevels;
        int atLeast;
        int decodedSide;
    } rows[] = {
        {"two levels in the tile-part, 85 pixels asked: the two left out", 2, 85, 256},
        {"two levels in the tile-part, 280 pixels asked: one left out, as without it", 2, 280, 512},
        {"one level in the tile-part, 256 pixels asked: its smallest resolution, twice that", 1, 256, 512},
        {"no level in the tile-part, 512 pixels asked: its only resolution, twice that", 0, 512, 1024},
        {"no level in the tile-part, 85 pixels asked: its only resolution far larger, refused", 0, 85, 0},
        {"five levels in the tile-part, 85 pixels asked: three left out", 5, 85, 128},
    };
    for (const auto& row : rows) {
        qint64 decoded = -1;
        const QImage picture =
            platform::linux_impl::DecodeJpeg2000(withTileLevels(row.tileLevels), 1024, row.atLeast, &decoded);
        EXPECT_EQ(picture.width(), row.decodedSide) << row.why;
        EXPECT_EQ(decoded, qint64(row.decodedSide) * row.decodedSide) << row.why;
    }
}

// A JPEG 2000 stream with a box of `bytes` bytes put before its codestream.
QByteArray withBoxBeforeCodestream(const QByteArray& jp2, qsizetype bytes)
{
    const qsizetype codestreamBox = jp2.indexOf("jp2c") - 4;
    QByteArray box(bytes, ' ');
    qToBigEndian<quint32>(quint32(bytes), box.data());
    box.replace(4, 4, "xml ");
    return jp2.left(codestreamBox) + box + jp2.mid(codestreamBox);
}

// The stream with its codestream's tiles made `side` pixels square.
QByteArray withTilesOf(const QByteArray& jp2, quint32 side)
{
    QByteArray patched = jp2;
    const qsizetype sizes = patched.indexOf(QByteArray("\xff\x4f\xff\x51", 4)) + 8; // after Lsiz and Rsiz
    qToBigEndian<quint32>(side, patched.data() + sizes + 16);
    qToBigEndian<quint32>(side, patched.data() + sizes + 20);
    return patched;
}

// The stream with its codestream's precincts made 2^exponent samples square
// at every resolution, the rest of its coding style kept.
QByteArray withPrecinctsOf(const QByteArray& jp2, int exponent)
{
    QByteArray patched = jp2;
    const auto segmentEnd = [&patched](qsizetype marker) {
        return marker + 2 + qFromBigEndian<quint16>(patched.constData() + marker + 2);
    };
    qsizetype styleMarker = patched.indexOf(QByteArray("\xff\x4f\xff\x51", 4)) + 2;
    while (patched.mid(styleMarker, 2) != QByteArray("\xff\x52", 2)) // the main header's segments up to it
        styleMarker = segmentEnd(styleMarker);
    const int resolutions = patched[styleMarker + 9] + 1; // after the length, flags, progression, layers, transform
    patched[styleMarker + 4] = char(patched[styleMarker + 4] | 1);
    const qsizetype end = segmentEnd(styleMarker);
    patched.insert(end, QByteArray(resolutions, char(exponent << 4 | exponent)));
    qToBigEndian<quint16>(quint16(end - styleMarker - 2 + resolutions), patched.data() + styleMarker + 2);
    const qsizetype codestreamBox = patched.indexOf("jp2c") - 4;
    const quint32 boxLength = qFromBigEndian<quint32>(patched.constData() + codestreamBox);
    if (boxLength != 0)
        qToBigEndian<quint32>(boxLength + resolutions, patched.data() + codestreamBox);
    return patched;
}

// A 256-pixel grey picture whose only component a channel definition box
// makes its alpha: nothing is left for the colour.
QByteArray alphaOnly()
{
    return QByteArray::fromBase64(
        "AAAADGpQICANCocKAAAAFGZ0eXBqcDIgAAAAAGpwMiAAAAA9anAyaAAAABZpaGRyAAABAAAAAQAAAQcHAAAAAAAPY29scgEAAAAAABEAAAAQY2Rl"
        "ZgABAAAAAQAAAAAAqWpwMmP/T/9RACkAAAAAAQAAAAEAAAAAAAAAAAAAAAEAAAABAAAAAAAAAAAAAAEHAQH/UgAMAAAAAQAFBAQAAf9cABNAQEhI"
        "UEhIUEhIUEhIUEhIUP9kACUAAUNyZWF0ZWQgYnkgT3BlbkpQRUcgdmVyc2lvbiAyLjUuMP+QAAoAAAAAACgAAf+Tz7RIFABco2VdsAADCQjVChhI"
        "S/9/gICAgID/2Q==");
}

TEST(Jpeg2000, HostileStreamsAreRefusedAndTheNextBestPictureIsDrawn)
{
    const QByteArray icns = wezterm();
    const QByteArray picture256 = chunkData(icns, "ic08");
    const QByteArray png128 = chunkData(sample_bundles::MakeIcns(Qt::blue, sample_bundles::Shape::Star), "ic07");
    const struct {
        const char* why;
        QByteArray stream; // in a chunk of 256 pixels
    } rows[] = {
        {"a picture whose header declares 512 pixels", chunkData(icns, "ic09")},
        {"a stream cut short", picture256.left(picture256.size() / 2)},
        {"a stream larger than its raw pixels", withBoxBeforeCodestream(picture256, 400 * 1024)},
        {"a codestream cut into 16,384 tiles", withTilesOf(picture256, 2)},
        {"a signature and nothing else", picture256.left(12)},
        {"precincts of 8 x 8 samples, a structure for every few samples", withPrecinctsOf(picture256, 3)},
        {"a lone component, made alpha", alphaOnly()},
    };
    for (const auto& row : rows) {
        const QByteArray hostile = sample_bundles::IcnsContainer({{"ic08", row.stream}, {"ic07", png128}});
        const std::vector<IcnsEntry> entries = ReadIcnsEntries(hostile);
        ASSERT_EQ(entries.size(), 2u) << row.why;
        EXPECT_TRUE(DecodeIcnsEntry(hostile, entryOf(hostile, "ic08")).isNull()) << row.why;
        platform::linux_impl::IcnsWorkspaceImage image(hostile, entries);
        const QImage drawn = image.render(256);
        EXPECT_EQ(drawn.size(), QSize(256, 256)) << row.why;
        EXPECT_EQ(qAlpha(drawn.pixel(128, 128)), 255) << row.why << ": the 128-pixel picture, scaled";
    }
    EXPECT_FALSE(DecodeIcnsEntry(icns, entryOf(icns, "ic08")).isNull()) << "the stream the rows damage";
    const QByteArray largePrecincts = sample_bundles::IcnsContainer({{"ic08", withPrecinctsOf(picture256, 15)}});
    EXPECT_FALSE(DecodeIcnsEntry(largePrecincts, entryOf(largePrecincts, "ic08")).isNull()) << "precincts listed, as large as by default";
}

// An .icns file made for the fuzz target's regression inputs.
QByteArray regressionIcns(const char* name)
{
    QFile file(QStringLiteral(MOXEL_TEST_DATA "/../fuzz/regressions/icns/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Its picture.
QByteArray regression(const char* name)
{
    return chunkData(regressionIcns(name), "ic10");
}

// The JP2 stream with its colour box (colr) naming that enumerated colour space.
QByteArray withColourSpace(QByteArray jp2, quint32 space)
{
    const qsizetype colour = jp2.indexOf("colr");
    EXPECT_EQ(jp2[colour + 4], 1) << "an enumerated colour space";
    qToBigEndian<quint32>(space, jp2.data() + colour + 7);
    return jp2;
}

// A codestream of no picture: every tile's packets empty.
QByteArray empty(const hostile_bundles::Jpeg2000Structure& structure)
{
    return hostile_bundles::EmptyJpeg2000(structure);
}

TEST(Jpeg2000, WhatTheHeaderTellsRefusesAStreamBeforeItIsDecoded)
{
    const QByteArray picture256 = chunkData(wezterm(), "ic08"); // five levels of halving
    const QByteArray oneLevel = regression("jpeg2000-one-level-1024.icns"); // one resolution, 8 x 8 code-blocks
    // 2 pixels in two tiles a pixel wide, of 32 resolutions: 32 packets a
    // layer in the first, one in the second (the others hold no sample), over
    // five code-blocks in all.
    const hostile_bundles::Jpeg2000Structure twoTiles{.side = 2, .tileWidth = 1, .components = 1, .levels = 31};
    const auto withTileLayers = [twoTiles](int first, int second) {
        hostile_bundles::Jpeg2000Structure structure = twoTiles;
        structure.tileLayers = {first, second};
        return empty(structure);
    };
    // 256 tiles of 64 pixels, each of 16 precincts of one 16-sample code-block, a packet each a layer.
    const auto tiledPrecincts = [](int layers) {
        return empty({.side = 1024, .tileWidth = 64, .tileHeight = 64, .components = 1, .layers = layers, .levels = 0,
                      .precinctExponent = 4, .codeBlockExponent = 4});
    };
    // 512 pixels of one component in 8-sample code-blocks, beginning `offset`
    // into the first: 64 or 65 of them a row, 64 rows; each packet holds data.
    const auto codeBlocks = [](quint32 offset, int layers) {
        return empty({.side = 512, .offsetX = offset, .components = 1, .layers = layers, .levels = 0,
                      .codeBlockExponent = 3, .dataPackets = true});
    };
    // 512 pixels in 256 (or 257) tiles of 2 × 512, one resolution of 64-sample code-blocks.
    const auto thinTiles = [](quint32 offset) {
        return empty({.side = 512, .tileWidth = 2, .offsetX = offset, .components = 1, .levels = 0});
    };
    const auto codeBlockStyle = [](int flags) { return empty({.codeBlockStyle = flags}); };
    const struct {
        const char* why;
        QByteArray stream;
        int side;
        int atLeast;
        int decodedSide; // 0: refused before decoding
    } rows[] = {
        {"sRGB", picture256, 256, 0, 256},
        {"grey named, as a picture of three components", withColourSpace(picture256, 17), 256, 0, 256},
        {"sYCC", withColourSpace(picture256, 18), 256, 0, 0},
        {"CMYK", withColourSpace(picture256, 12), 256, 0, 0},
        {"e-sRGB", withColourSpace(picture256, 20), 256, 190, 0},
        {"sYCC in the hostile stream", regression("jpeg2000-one-level-sycc.icns"), 1024, 128, 0},
        {"a single resolution, far larger than asked", oneLevel, 1024, 128, 0},
        {"a single resolution, for 256 pixels", oneLevel, 1024, 256, 0},
        {"one layer of one precinct a resolution, as real icons have: 24 packets", empty({}), 256, 0, 256},
        {"samples of 9 bits, deeper than an icon's", empty({.precision = 9}), 256, 0, 0},
        {"samples of 16 bits", empty({.precision = 16}), 256, 0, 0},
        {"samples of 4 bits", empty({.precision = 4}), 256, 0, 256},
        {"256 tiles of 16-sample precincts in 8 layers: 32,768 packets", tiledPrecincts(8), 1024, 0, 1024},
        {"the same in 18 layers: 73,728 packets", tiledPrecincts(18), 1024, 0, 0},
        {"four components of those in two layers, 64-sample code-blocks: 71,680 code-blocks",
         hostile_bundles::ManyLayerJpeg2000(2), 1024, 256, 0},
        {"65,536 packets, as many as a stream may hold", withTileLayers(2047, 32), 2, 0, 2},
        {"65,537 packets, a tile's own coding style adding a layer", withTileLayers(2047, 33), 2, 0, 0},
        {"65,536 packets of a code-block each: 65,536 visits",
         empty({.side = 16, .tileWidth = 8, .components = 1, .levels = 0, .tileLayers = {65535, 1}}), 16, 0, 0},
        {"a progression order change", empty({.progressionChange = true}), 256, 0, 0},
        {"256 tiles", thinTiles(0), 512, 256, 512},
        {"257 tiles", thinTiles(1), 512, 256, 0},
        {"precincts of 16 samples a side: 4,096 code-blocks", empty({.precinctExponent = 4}), 256, 0, 256},
        {"precincts of 8 samples a side", empty({.precinctExponent = 3}), 256, 0, 0},
        {"4,096 code-blocks in 8 layers of packets holding data: 32,768 visits", codeBlocks(0, 8), 512, 0, 512},
        {"4,160 code-blocks", codeBlocks(1, 1), 512, 0, 0},
        {"4,096 code-blocks in 9 layers: 36,864 visits", codeBlocks(0, 9), 512, 0, 0},
        {"21,845 layers of one-byte packets holding data, each walking its precinct's code-blocks (16,384 in all)",
         hostile_bundles::CodeBlockLayersJpeg2000(true), 1024, 128, 0},
        {"the same packets empty: 16,384 code-blocks set up", hostile_bundles::CodeBlockLayersJpeg2000(false), 1024,
         128, 0},
        {"a single resolution within every other bound, far larger than asked", empty({.side = 1024, .levels = 0}),
         1024, 128, 0},
        {"the same asked at 512 pixels", empty({.side = 1024, .levels = 0}), 1024, 512, 1024},
        {"code-blocks reset, vertically causal, predictably terminated, with segmentation symbols",
         codeBlockStyle(0x02 | 0x08 | 0x10 | 0x20), 256, 0, 256},
        {"code-blocks terminated at every coding pass", codeBlockStyle(0x04), 256, 0, 0},
        {"code-blocks bypassing the arithmetic coder", codeBlockStyle(0x01), 256, 0, 0},
    };
    for (const auto& row : rows) {
        qint64 decoded = -1;
        const QImage picture = platform::linux_impl::DecodeJpeg2000(row.stream, row.side, row.atLeast, &decoded);
        EXPECT_EQ(decoded, qint64(row.decodedSide) * row.decodedSide) << row.why;
        EXPECT_EQ(picture.width(), row.decodedSide) << row.why;
        // What the first bytes refuse, the whole stream does, wherever they end.
        for (const qsizetype head : {row.stream.size(), row.stream.size() / 2, qsizetype(200), qsizetype(60)})
            if (platform::linux_impl::Jpeg2000RefusedFromHead(row.stream.left(head), row.stream.size(), row.side,
                                                              row.atLeast))
                EXPECT_EQ(row.decodedSide, 0) << row.why << ", refused from its first " << head << " bytes";
    }
}

// The JP2 picture with a tile-part of those header segments past its
// codestream box, the first tile-part not saying how many the tile has: the
// decoder reads a JP2 file's codestream from its box on to the end of the file.
QByteArray withTilePartPastTheBox(const QByteArray& jp2, const QByteArray& segments)
{
    QByteArray stream = jp2.chopped(2); // without its end marker
    stream[stream.indexOf(QByteArray("\xff\x90", 2)) + 11] = 0;
    const qsizetype box = stream.indexOf("jp2c") - 4;
    qToBigEndian<quint32>(quint32(stream.size() - box), stream.data() + box);
    QByteArray tilePart = hostile_bundles::Jpeg2000Segment(0xff90, QByteArray("\0\0\0\0\0\0\x01\0", 8)) + segments
                          + QByteArray("\xff\x93\x00", 3);
    qToBigEndian<quint32>(quint32(tilePart.size()), tilePart.data() + 6);
    return stream + tilePart + QByteArray("\xff\xd9", 2);
}

// A JP2 box.
QByteArray jp2Box(const char* type, const QByteArray& contents)
{
    QByteArray header(8, '\0');
    qToBigEndian<quint32>(quint32(contents.size() + 8), header.data());
    header.replace(4, 4, type);
    return header + contents;
}

// A 1,024-pixel grey picture whose JP2 header maps it through a palette of
// `columns` columns (the decoder makes each column a component of the
// picture's size), or puts the palette in a second header box of its own.
QByteArray throughAPalette(int columns, bool secondHeader = false)
{
    const QByteArray size = jp2Box("ihdr", QByteArray("\0\0\x04\0\0\0\x04\0\0\x01\x07\x07\0\0", 14));
    QByteArray palette = jp2Box("pclr", QByteArray("\0\x02", 2) + char(columns) + QByteArray(columns, '\x07')
                                            + QByteArray(2 * columns, '\0'));
    QByteArray mapping;
    for (int c = 0; c < columns; ++c)
        mapping += QByteArray("\0\0\x01", 3) + char(c); // component 0, through the palette, column c
    palette += jp2Box("cmap", mapping);
    const QByteArray grey = size + jp2Box("colr", QByteArray("\x01\0\0\0\0\0\x11", 7));
    const QByteArray headers =
        secondHeader ? jp2Box("jp2h", grey) + jp2Box("jp2h", size + palette) : jp2Box("jp2h", grey + palette);
    return QByteArray("\0\0\0\x0cjP  \r\n\x87\n", 12) + jp2Box("ftyp", QByteArray("jp2 \0\0\0\0jp2 ", 12)) + headers
           + jp2Box("jp2c", empty({.side = 1024, .components = 1}));
}

// The decoder reads a marker segment it knows by its length; one it does
// not know it scans two bytes at a time for a marker it knows, and applies
// that. So the headers pass only when each of their markers is one the
// decoder reads by its length, in the header where it reads it.
TEST(Jpeg2000, WhatTheHeaderTellsIsReadAsTheDecoderReadsIt)
{
    using hostile_bundles::Jpeg2000Segment;
    using hostile_bundles::TinyCodeBlockStyles;
    using hostile_bundles::WithJpeg2000HeaderBytes;
    const QByteArray icns = wezterm();
    const QByteArray picture256 = chunkData(icns, "ic08"), picture1024 = chunkData(icns, "ic10");
    const QByteArray styles = TinyCodeBlockStyles(picture256);
    // Two more COD segments: applied, the second would fail the decoding.
    const QByteArray codSegment = picture256.mid(picture256.indexOf(QByteArray("\xff\x52", 2)), 14);
    const QByteArray comment = QByteArray("\x00\x01", 2) + codSegment + codSegment; // registration: Latin-1 text
    const QByteArray sizeSegment = picture256.mid(picture256.indexOf(QByteArray("\xff\x51", 2)), 52);
    const QByteArray pastTheBox = withTilePartPastTheBox(picture256, styles);
    const struct {
        const char* why;
        QByteArray stream;
        int side;
        int decodedSide; // 0: refused before decoding
        bool refusedFromHead = false; // by the main header, from its first bytes
    } rows[] = {
        {"a palette of 255 columns", throughAPalette(255), 1024, 0, true},
        {"the same in a second header box", throughAPalette(255, true), 1024, 0, true},
        {"a palette of three columns: an RGB picture", throughAPalette(3), 1024, 1024},
        {"a tile-part of COC segments past the codestream box", pastTheBox, 256, 0},
        {"COC segments of 4 x 4 code-blocks in 2 x 2 precincts for each component, hidden in a 0xFF70 segment",
         hostile_bundles::HiddenCodingStylesJpeg2000(picture1024), 1024, 0, true},
        {"the same COC segments written openly", WithJpeg2000HeaderBytes(picture1024, TinyCodeBlockStyles(picture1024)),
         1024, 0, true},
        {"an empty segment of a marker the decoder does not know",
         WithJpeg2000HeaderBytes(picture256, Jpeg2000Segment(0xff70, {})), 256, 0, true},
        {"a marker of those that have no segment", WithJpeg2000HeaderBytes(picture256, QByteArray("\xff\x30", 2)), 256,
         0, true},
        {"the end marker before any tile-part, the COC segments after it",
         WithJpeg2000HeaderBytes(picture256, QByteArray("\xff\xd9", 2) + styles), 256, 0, true},
        {"a second size marker", WithJpeg2000HeaderBytes(picture256, sizeSegment), 256, 0, true},
        {"a tile-part header's marker (PLT) in the main header",
         WithJpeg2000HeaderBytes(picture256, Jpeg2000Segment(0xff58, QByteArray(1, '\0'))), 256, 0, true},
        {"COD segments in a comment, which the decoder skips by its length",
         WithJpeg2000HeaderBytes(picture256, Jpeg2000Segment(0xff64, comment)), 256, 256},
        {"COD segments in a capabilities segment (CAP), skipped by its length too",
         WithJpeg2000HeaderBytes(picture256, Jpeg2000Segment(0xff50, QByteArray(4, '\0') + codSegment + codSegment)),
         256, 256},
        {"COD segments in a profile segment (CPF), skipped by its length too",
         WithJpeg2000HeaderBytes(picture256, Jpeg2000Segment(0xff59, QByteArray(2, '\0') + codSegment + codSegment)),
         256, 256},
        {"COD segments in a tile-length segment (TLM), skipped by its length too",
         WithJpeg2000HeaderBytes(picture256, Jpeg2000Segment(0xff55, QByteArray(2, '\0') + codSegment + codSegment)),
         256, 256},
        {"an empty segment of a marker the decoder does not know, in a tile-part header",
         WithJpeg2000HeaderBytes(picture256, Jpeg2000Segment(0xff70, {}), true), 256, 0},
        {"a main header's marker (TLM) in a tile-part header",
         WithJpeg2000HeaderBytes(picture256, Jpeg2000Segment(0xff55, QByteArray(2, '\0')), true), 256, 0},
        {"COD segments in a tile-part header's comment",
         WithJpeg2000HeaderBytes(picture256, Jpeg2000Segment(0xff64, comment), true), 256, 256},
        {"COD segments in a tile-part header's segment of a marker the decoder does not know",
         WithJpeg2000HeaderBytes(picture256, Jpeg2000Segment(0xff70, codSegment + codSegment), true), 256, 0},
    };
    for (const auto& row : rows) {
        ASSERT_FALSE(row.stream.isEmpty()) << row.why;
        qint64 decoded = -1;
        const QImage picture = platform::linux_impl::DecodeJpeg2000(row.stream, row.side, 0, &decoded);
        EXPECT_EQ(decoded, qint64(row.decodedSide) * row.decodedSide) << row.why;
        EXPECT_EQ(picture.width(), row.decodedSide) << row.why;
        const QByteArrayView head = QByteArrayView(row.stream).first(
            std::min(row.stream.size(), platform::linux_impl::kJpeg2000HeaderAllowanceBytes));
        EXPECT_EQ(platform::linux_impl::Jpeg2000RefusedFromHead(head, row.stream.size(), row.side, 0),
                  row.refusedFromHead)
            << row.why;
    }
}

TEST(Jpeg2000, WhatTheMainHeaderSettlesIsToldFromTheFirstBytes)
{
    const QByteArray icns = wezterm();
    const QByteArray picture256 = chunkData(icns, "ic08");
    const QByteArray oneLevel = regression("jpeg2000-one-level-1024.icns"); // 3 components
    // Two tiles a pixel wide of 32 resolutions: 33 packets a layer.
    const auto twoTiles = [](int mainLayers, QList<int> tileLayers) {
        return empty({.side = 2, .tileWidth = 1, .components = 1, .layers = mainLayers, .levels = 31,
                      .tileLayers = tileLayers});
    };
    const struct {
        const char* why;
        QByteArray stream;
        int side;
        int atLeast;
        bool refused;
        qsizetype head = -1; // the first bytes told (-1: all)
    } rows[] = {
        {"sRGB", picture256, 256, 0, false},
        {"sYCC", withColourSpace(picture256, 18), 256, 0, true},
        {"a picture whose header declares 512 pixels", chunkData(icns, "ic09"), 256, 0, true},
        {"a stream larger than its raw pixels, its header past the first bytes",
         withBoxBeforeCodestream(picture256, 400 * 1024), 256, 0, true, 1024},
        {"a box before the codestream longer than the first bytes", withBoxBeforeCodestream(picture256, 2048), 256,
         0, false, 1024},
        {"the main header cut", picture256, 256, 0, false, picture256.indexOf(QByteArray("\xff\x90", 2)) - 1},
        {"the main header whole, to the first tile-part", withColourSpace(picture256, 18), 256, 0, true,
         picture256.indexOf(QByteArray("\xff\x90", 2)) + 2},
        {"one resolution of 8-sample code-blocks: 49,152 code-blocks", oneLevel, 1024, 512, true, 4096},
        {"a single resolution, far larger than asked", empty({.side = 1024, .levels = 0}), 1024, 128, true},
        {"the same asked at 512 pixels", empty({.side = 1024, .levels = 0}), 1024, 512, false},
        {"4,160 code-blocks", empty({.side = 512, .offsetX = 1, .components = 1, .levels = 0, .codeBlockExponent = 3}),
         512, 0, true},
        {"precincts of 8 samples a side", empty({.precinctExponent = 3}), 256, 0, true},
        {"257 tiles", empty({.side = 512, .tileWidth = 2, .offsetX = 1, .components = 1, .levels = 0}), 512, 256,
         true},
        // What tiles declare is left to the whole stream: its layers among them.
        {"73,728 packets in 18 layers the main header declares",
         empty({.side = 1024, .tileWidth = 64, .tileHeight = 64, .components = 1, .layers = 18, .levels = 0,
                .precinctExponent = 4, .codeBlockExponent = 4}),
         1024, 0, false},
        {"65,537 packets, a tile's own coding style adding a layer", twoTiles(1, {2047, 33}), 2, 0, false},
        {"60,000 layers the main header declares, one in each tile's own style", twoTiles(60000, {1, 1}), 2, 0,
         false},
    };
    for (const auto& row : rows) {
        const QByteArray head = row.head < 0 ? row.stream : row.stream.left(row.head);
        EXPECT_EQ(platform::linux_impl::Jpeg2000RefusedFromHead(head, row.stream.size(), row.side, row.atLeast),
                  row.refused)
            << row.why;
    }
    EXPECT_EQ(platform::linux_impl::DecodeJpeg2000(twoTiles(60000, {1, 1}), 2).size(), QSize(2, 2))
        << "the tiles' layers are those decoded";
}

TEST(Jpeg2000, AStreamItsHeadersRefuseIsNotReadPastThem)
{
    const QByteArray icns = wezterm();
    const QByteArray picture256 = chunkData(icns, "ic08");
    const struct {
        const char* why;
        QByteArray icns;
        const char* type;
        int atLeast;
        int decodedSide; // 0: refused
    } rows[] = {
        {"sYCC, 1.8 MB", regressionIcns("jpeg2000-one-level-sycc.icns"), "ic10", 128, 0},
        {"one resolution of 8-sample code-blocks, 1.8 MB", regressionIcns("jpeg2000-one-level-1024.icns"), "ic10",
         128, 0},
        {"a picture of 512 pixels in a chunk of 256",
         sample_bundles::IcnsContainer({{"ic08", chunkData(icns, "ic09")}}), "ic08", 0, 0},
        {"a picture that passes", icns, "ic10", 0, 1024},
        {"the same with COC segments of millions of code-blocks hidden in a segment the decoder does not know",
         sample_bundles::IcnsContainer({{"ic10", hostile_bundles::HiddenCodingStylesJpeg2000(chunkData(icns, "ic10"))}}),
         "ic10", 0, 0},
        {"a picture whose headers run past the first bytes",
         sample_bundles::IcnsContainer({{"ic08", withBoxBeforeCodestream(picture256, 70 * 1024)}}), "ic08", 0, 256},
    };
    for (const auto& row : rows) {
        const IcnsEntry entry = entryOf(row.icns, row.type);
        ASSERT_GT(entry.length, 8 + platform::linux_impl::kJpeg2000HeaderAllowanceBytes) << row.why;
        qint64 bytesRead = 0;
        const platform::linux_impl::IcnsReader counted = [&](qsizetype offset, qsizetype length) {
            bytesRead += length;
            return platform::linux_impl::IcnsReaderOf(row.icns)(offset, length);
        };
        qint64 decoded = -1;
        const QImage picture = DecodeIcnsEntry(counted, entry, row.atLeast, &decoded);
        EXPECT_EQ(picture.width(), row.decodedSide) << row.why;
        EXPECT_EQ(decoded, row.decodedSide ? qint64(row.decodedSide) * row.decodedSide : 0) << row.why;
        if (row.decodedSide == 0)
            EXPECT_EQ(bytesRead, 8 + platform::linux_impl::kJpeg2000HeaderAllowanceBytes) << row.why;
        else
            EXPECT_EQ(bytesRead, entry.length) << row.why << ": each byte read once";
    }
}

} // namespace
