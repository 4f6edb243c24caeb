#pragma once

#include <QByteArray>
#include <QImage>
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
};

// The decodable pictures of an .icns file, in file order; none when the bytes
// are not an .icns container. Only the chunk headers are read.
std::vector<IcnsEntry> ReadIcnsEntries(const QByteArray& icns);

// The entry that best suits drawing at `pixels` × `pixels`, as macOS picks
// it: the smallest at least that large, else the largest. Null when none.
const IcnsEntry* BestIcnsEntry(const std::vector<IcnsEntry>& entries, int pixels);

// Decodes one entry: PNG through Qt, JPEG 2000 through libopenjp2 (no
// larger than needed to cover `atLeast` pixels; 0: whole), the older forms
// through Qt's ICNS image plugin. A null image when its data is corrupt.
QImage DecodeIcnsEntry(const QByteArray& icns, const IcnsEntry& entry, int atLeast = 0);

} // namespace platform::linux_impl
