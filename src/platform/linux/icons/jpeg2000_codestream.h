#pragma once

#include <QByteArrayView>

#include <optional>

namespace platform::linux_impl {

// A bare codestream begins with its start marker, then its size marker.
inline constexpr QByteArrayView kJpeg2000CodestreamStart("\xff\x4f\xff\x51", 4);

// What a picture of an icon may hold: grey, grey and alpha, RGB, RGBA, of
// samples up to 8 bits deep, as icons have them (they are drawn at 8 bits).
// The coding passes a code-block may declare grow with the samples' depth
// (three a bit-plane): 4 MB of 16-bit samples decode a third slower than
// 4 MB of 8-bit ones.
constexpr int kJpeg2000MaxComponents = 4;
constexpr int kJpeg2000MaxPrecision = 8;

// What a JPEG 2000 codestream's headers declare.
struct CodestreamHeaders {
    quint64 width = 0;
    quint64 height = 0;
    int fewestLevels = 0; // the fewest decomposition levels any of its coding styles names
};

// The headers of a codestream (from its start marker on) when they are well
// formed and ask no more of the decoder than an icon's picture may: none
// otherwise. Only the headers are read, never the coded data.
std::optional<CodestreamHeaders> ReadCodestreamHeaders(QByteArrayView codestream);

// What the main header alone declares, read from the first bytes of a
// codestream as ReadCodestreamHeaders reads a stream whose tiles add no
// coding style and hold one layer. The whole stream never asks less: a
// tile's own styles only add packets and code-blocks to count and levels to
// take the fewest of, and a tile holds one layer at least. So a main header
// refused here is a stream refused whole.
struct MainHeaderReading {
    bool whole = false; // the bytes hold the whole main header; nothing is told otherwise
    std::optional<CodestreamHeaders> declared;
};
MainHeaderReading ReadMainCodestreamHeader(QByteArrayView codestreamStart);

} // namespace platform::linux_impl
