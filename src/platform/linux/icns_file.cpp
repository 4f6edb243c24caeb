#include "platform/linux/icns_file.h"

#include "platform/linux/jpeg2000_picture.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QtEndian>

namespace platform::linux_impl {

namespace {

constexpr qsizetype kHeaderBytes = 8; // four-character type, then the big-endian length

struct ChunkKind {
    const char* type;
    int pixels;
    const char* maskType; // the old formats keep transparency in a chunk of its own
    bool compressed;      // PNG or JPEG 2000 data
};

// The picture chunks, by type. Chunks of other types (the table of contents,
// version, name, and the nested variants for other states) hold no picture of the icon.
constexpr ChunkKind kKinds[] = {
    {"ics#", 16, "", false},     {"ics4", 16, "ics#", false}, {"ics8", 16, "ics#", false},
    {"is32", 16, "s8mk", false}, {"ICN#", 32, "", false},     {"icl4", 32, "ICN#", false},
    {"icl8", 32, "ICN#", false}, {"il32", 32, "l8mk", false}, {"ich#", 48, "", false},
    {"ich4", 48, "ich#", false}, {"ich8", 48, "ich#", false}, {"ih32", 48, "h8mk", false},
    {"it32", 128, "t8mk", false},
    {"icp4", 16, "", true},      {"icp5", 32, "", true},      {"icp6", 64, "", true},
    {"ic07", 128, "", true},     {"ic08", 256, "", true},     {"ic09", 512, "", true},
    {"ic10", 1024, "", true},    {"ic11", 32, "", true},      {"ic12", 64, "", true},
    {"ic13", 256, "", true},     {"ic14", 512, "", true},
};

const ChunkKind* kindOf(const QByteArray& type)
{
    for (const ChunkKind& kind : kKinds)
        if (type == kind.type)
            return &kind;
    return nullptr;
}

bool isPng(QByteArrayView data)
{
    return data.startsWith("\x89PNG\r\n\x1a\n");
}

// The largest picture an .icns file holds (ic10), 4 MB decoded.
constexpr int kLargestPictureSide = 1024;

// A PNG picture, refused when its header declares more than any icon's
// picture: Qt would otherwise allocate up to its own limit (256 MB) for it.
QImage decodePng(QByteArrayView data)
{
    QByteArray bytes = QByteArray::fromRawData(data.data(), data.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.width() > kLargestPictureSide || declared.height() > kLargestPictureSide)
        return {};
    return reader.read();
}

// PNG and JPEG 2000; the other compressed forms (raw ARGB) have no decoder here.
bool compressedDataDecodable(QByteArrayView data)
{
    return isPng(data) || IsJpeg2000(data);
}

struct Chunk {
    QByteArray type;
    qsizetype offset;
    qsizetype length;
};

std::vector<Chunk> readChunks(const QByteArray& icns)
{
    std::vector<Chunk> chunks;
    if (icns.size() < kHeaderBytes || !icns.startsWith("icns"))
        return chunks;
    // A truncated file keeps the chunks that are whole.
    const qsizetype end = std::min<qsizetype>(icns.size(), qFromBigEndian<quint32>(icns.constData() + 4));
    qsizetype at = kHeaderBytes;
    while (at + kHeaderBytes <= end) {
        const qsizetype length = qFromBigEndian<quint32>(icns.constData() + at + 4);
        if (length < kHeaderBytes || length > end - at)
            break;
        chunks.push_back({icns.mid(at, 4), at, length});
        at += length;
    }
    return chunks;
}

} // namespace

std::vector<IcnsEntry> ReadIcnsEntries(const QByteArray& icns)
{
    const std::vector<Chunk> chunks = readChunks(icns);
    // A file holds one chunk of each type; the first counts when a damaged or
    // hostile one repeats a type (a million times over, it could be).
    QHash<QByteArray, const Chunk*> firstOfType;
    for (const Chunk& chunk : chunks)
        if (!firstOfType.contains(chunk.type))
            firstOfType.insert(chunk.type, &chunk);
    std::vector<IcnsEntry> entries;
    for (const Chunk& chunk : chunks) {
        const ChunkKind* kind = kindOf(chunk.type);
        if (!kind || firstOfType.value(chunk.type) != &chunk)
            continue;
        const QByteArrayView data(icns.constData() + chunk.offset + kHeaderBytes, chunk.length - kHeaderBytes);
        if (kind->compressed && !compressedDataDecodable(data))
            continue;
        IcnsEntry entry;
        entry.type = chunk.type;
        entry.pixels = kind->pixels;
        entry.offset = chunk.offset;
        entry.length = chunk.length;
        if (const Chunk* mask = *kind->maskType ? firstOfType.value(kind->maskType) : nullptr) {
            entry.maskOffset = mask->offset;
            entry.maskLength = mask->length;
        }
        entries.push_back(entry);
    }
    return entries;
}

const IcnsEntry* BestIcnsEntry(const std::vector<IcnsEntry>& entries, int pixels)
{
    const IcnsEntry* smallestLargeEnough = nullptr;
    const IcnsEntry* largest = nullptr;
    for (const IcnsEntry& entry : entries) {
        if (entry.pixels >= pixels && (!smallestLargeEnough || entry.pixels < smallestLargeEnough->pixels))
            smallestLargeEnough = &entry;
        if (!largest || entry.pixels > largest->pixels)
            largest = &entry;
    }
    return smallestLargeEnough ? smallestLargeEnough : largest;
}

QImage DecodeIcnsEntry(const QByteArray& icns, const IcnsEntry& entry, int atLeast)
{
    const QByteArrayView data(icns.constData() + entry.offset + kHeaderBytes, entry.length - kHeaderBytes);
    if (IsJpeg2000(data))
        return DecodeJpeg2000(data, entry.pixels, atLeast);
    if (isPng(data))
        return decodePng(data);

    // A container holding only this chunk (and its mask) makes it image 0 of
    // Qt's plugin, so no other picture of the file is decoded.
    QByteArray single("icns\0\0\0\0", kHeaderBytes);
    single.append(icns.constData() + entry.offset, entry.length);
    if (entry.maskLength > 0)
        single.append(icns.constData() + entry.maskOffset, entry.maskLength);
    qToBigEndian<quint32>(quint32(single.size()), single.data() + 4);

    QBuffer buffer(&single);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "icns");
    return reader.read();
}

} // namespace platform::linux_impl
