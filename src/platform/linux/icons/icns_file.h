#pragma once

#include <QByteArray>
#include <QImage>
#include <functional>
#include <optional>
#include <vector>

namespace platform::linux_impl {

// One picture of an .icns file that this system can decode.
struct IcnsEntry {
    QByteArray type;     // the chunk's four-character type ("ic08")
    int pixels = 0;      // its width and height in pixels
    qsizetype offset = 0; // the whole chunk (header included) within the file
    qsizetype length = 0;
    qsizetype maskOffset = 0; // the chunk holding its transparency, for the old formats
    qsizetype maskLength = 0; // (0: none)
    bool jpeg2000 = false;    // its data began as a JPEG 2000 picture when the file was listed
};

// Reads `length` bytes at `offset` of an .icns file; none when the file holds
// fewer there or cannot be read. May be called from any thread.
using IcnsReader = std::function<std::optional<QByteArray>(qsizetype offset, qsizetype length)>;

// A reader over bytes in memory.
IcnsReader IcnsReaderOf(QByteArray icns);

// The decodable pictures of an .icns file of `fileSize` bytes, in file order;
// none when it is not an .icns container. Only the chunk headers (and the
// first bytes of compressed data, to tell its form) are read, and at most a
// few hundred chunks are looked at.
std::vector<IcnsEntry> ReadIcnsEntries(const IcnsReader& read, qsizetype fileSize);
std::vector<IcnsEntry> ReadIcnsEntries(const QByteArray& icns);

// The entry that best suits drawing at `pixels` × `pixels`, as macOS picks
// it: the smallest at least that large, else the largest. Null when none.
const IcnsEntry* BestIcnsEntry(const std::vector<IcnsEntry>& entries, int pixels);

// Decodes one entry: PNG through Qt, JPEG 2000 through libopenjp2 (no
// larger than needed to cover `atLeast` pixels; 0: whole), the older forms
// directly. Each is checked from its header first: a picture whose header
// declares another size than the entry's, or asks more than an icon needs,
// is refused before it is decoded (a JPEG 2000 one, when its headers tell,
// before the rest of its chunk is read). A null image when its data is corrupt.
// `decodedPixels`, when given, is set to the pixels decoding was begun for:
// 0 when the entry was refused before.
QImage DecodeIcnsEntry(const IcnsReader& read, const IcnsEntry& entry, int atLeast = 0, qint64* decodedPixels = nullptr);
QImage DecodeIcnsEntry(const QByteArray& icns, const IcnsEntry& entry, int atLeast = 0);

// Pixels decoded so far by this process, whether the picture turned out
// whole or not: what tests count to bound the work one icon may cause.
qint64 IcnsPixelsDecoded();

} // namespace platform::linux_impl
