#include "platform/linux/icons/icns_file.h"

#include "platform/linux/icons/icns_old_formats.h"
#include "platform/linux/icons/jpeg2000_picture.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QtEndian>

#include <atomic>

namespace platform::linux_impl {

namespace {

constexpr qsizetype kHeaderBytes = 8; // four-character type, then the big-endian length
// Enough of a chunk's data to tell PNG, JPEG 2000 and ARGB apart.
constexpr qsizetype kSniffBytes = 12;
// Real files hold a few dozen chunks; a file of thousands of tiny ones is
// not read past these.
constexpr int kMaxChunks = 256;

std::atomic<qint64> pixelsDecoded{0};

void countDecoded(qint64 pixels)
{
    pixelsDecoded.fetch_add(pixels, std::memory_order_relaxed);
}

struct ChunkKind {
    const char* type;
    int pixels;
    const char* maskType; // the old formats keep transparency in a chunk of its own
    bool compressed;      // PNG, JPEG 2000 or ARGB data, told by its first bytes
};

// The picture chunks, by type. Chunks of other types (the table of contents,
// version, name, and the nested variants for other states) hold no picture of the icon.
constexpr ChunkKind kKinds[] = {
    {"ics#", 16, "", false},     {"ics4", 16, "ics#", false}, {"ics8", 16, "ics#", false},
    {"is32", 16, "s8mk", false}, {"ICN#", 32, "", false},     {"icl4", 32, "ICN#", false},
    {"icl8", 32, "ICN#", false}, {"il32", 32, "l8mk", false}, {"ich#", 48, "", false},
    {"ich4", 48, "ich#", false}, {"ich8", 48, "ich#", false}, {"ih32", 48, "h8mk", false},
    {"it32", 128, "t8mk", false},
    {"ic04", 16, "", true},      {"ic05", 32, "", true},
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

bool isRunLength32(const QByteArray& type)
{
    return type == "is32" || type == "il32" || type == "ih32" || type == "it32";
}

bool isPng(QByteArrayView data)
{
    return data.startsWith("\x89PNG\r\n\x1a\n");
}

// The most a deflate stream expands: a stream shorter than its data over this cannot hold it.
constexpr qint64 kMaxDeflateRatio = 1032;

// Whether a PNG's header declares what an icon's picture of `side` pixels
// is, and its data could hold it: no 16-bit samples or interlacing (no icon
// needs them, and they cost the most to decode), and enough compressed data
// for the rows declared. Checked before anything is decoded.
bool pngHeaderPlausible(QByteArrayView data, int side)
{
    constexpr qsizetype kSignatureBytes = 8;
    constexpr qsizetype kIhdrBytes = 13;
    const auto* bytes = reinterpret_cast<const uchar*>(data.data());
    if (data.size() < kSignatureBytes + 8 + kIhdrBytes + 4
        || qFromBigEndian<quint32>(bytes + kSignatureBytes) != kIhdrBytes
        || QByteArrayView(data.data() + kSignatureBytes + 4, 4) != "IHDR")
        return false;
    const uchar* ihdr = bytes + kSignatureBytes + 8;
    const quint32 width = qFromBigEndian<quint32>(ihdr);
    const quint32 height = qFromBigEndian<quint32>(ihdr + 4);
    const int depth = ihdr[8], colourType = ihdr[9], compression = ihdr[10], filter = ihdr[11], interlace = ihdr[12];
    if (width != quint32(side) || height != quint32(side) || depth > 8 || compression != 0 || filter != 0
        || interlace != 0)
        return false;
    int channels = 0;
    switch (colourType) {
    case 0: case 3: channels = 1; break;
    case 2: channels = 3; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return false;
    }
    // Each row: its filter byte, then its samples.
    const qint64 rawBytes = qint64(height) * (1 + (qint64(width) * channels * depth + 7) / 8);
    qint64 compressed = 0;
    qsizetype at = kSignatureBytes;
    while (data.size() - at >= 12) {
        const qint64 length = qFromBigEndian<quint32>(bytes + at);
        const QByteArrayView type(data.data() + at + 4, 4);
        if (length > data.size() - at - 12)
            return false;
        if (type == "IDAT")
            compressed += length;
        else if (type == "IEND")
            break;
        at += 12 + qsizetype(length);
    }
    return compressed > 0 && compressed >= rawBytes / kMaxDeflateRatio;
}

QImage decodePng(QByteArrayView data, int side, qint64& decoded)
{
    if (!pngHeaderPlausible(data, side))
        return {};
    decoded = qint64(side) * side;
    QByteArray bytes = QByteArray::fromRawData(data.data(), data.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

// The forms of compressed data decoded here.
bool compressedDataDecodable(QByteArrayView data)
{
    return isPng(data) || IsJpeg2000(data) || IsIcnsArgb(data);
}

struct Chunk {
    QByteArray type;
    qsizetype offset;
    qsizetype length;
    QByteArray start; // the first bytes of its data
};

std::vector<Chunk> readChunks(const IcnsReader& read, qsizetype fileSize)
{
    std::vector<Chunk> chunks;
    const std::optional<QByteArray> header = read(0, kHeaderBytes);
    if (!header || !header->startsWith("icns"))
        return chunks;
    // A truncated file keeps the chunks that are whole.
    const qsizetype end = std::min<qsizetype>(fileSize, qFromBigEndian<quint32>(header->constData() + 4));
    qsizetype at = kHeaderBytes;
    while (at + kHeaderBytes <= end && chunks.size() < size_t(kMaxChunks)) {
        // The header and the first bytes of data, in one read.
        const std::optional<QByteArray> bytes = read(at, std::min(kHeaderBytes + kSniffBytes, end - at));
        if (!bytes)
            break;
        const qsizetype length = qFromBigEndian<quint32>(bytes->constData() + 4);
        if (length < kHeaderBytes || length > end - at)
            break;
        chunks.push_back({bytes->left(4), at, length, bytes->mid(kHeaderBytes, length - kHeaderBytes)});
        at += length;
    }
    return chunks;
}

// The entry's whole chunk; none when it cannot be read, or when it holds a
// JPEG 2000 picture that its first bytes show refused: the rest, up to
// megabytes, is then left unread. Each byte is read once.
std::optional<QByteArray> readChunk(const IcnsReader& read, const IcnsEntry& entry, int atLeast)
{
    constexpr qsizetype kHeadBytes = kHeaderBytes + kJpeg2000HeaderAllowanceBytes;
    if (!entry.jpeg2000 || entry.length <= kHeadBytes)
        return read(entry.offset, entry.length);
    std::optional<QByteArray> chunk = read(entry.offset, kHeadBytes);
    if (!chunk
        || Jpeg2000RefusedFromHead(QByteArrayView(*chunk).sliced(kHeaderBytes), entry.length - kHeaderBytes,
                                   entry.pixels, atLeast))
        return std::nullopt;
    const std::optional<QByteArray> rest = read(entry.offset + kHeadBytes, entry.length - kHeadBytes);
    if (!rest)
        return std::nullopt;
    chunk->reserve(entry.length);
    chunk->append(*rest);
    return chunk;
}

// The entry decoded; `decoded`: the pixels decoding was begun for.
QImage decodeEntry(const IcnsReader& read, const IcnsEntry& entry, int atLeast, qint64& decoded)
{
    if (entry.length < kHeaderBytes)
        return {};
    const std::optional<QByteArray> chunk = readChunk(read, entry, atLeast);
    if (!chunk)
        return {};
    const QByteArrayView data = QByteArrayView(*chunk).sliced(kHeaderBytes);
    if (IsJpeg2000(data))
        return DecodeJpeg2000(data, entry.pixels, atLeast, &decoded);
    if (isPng(data))
        return decodePng(data, entry.pixels, decoded);
    if (IsIcnsArgb(data)) {
        decoded = qint64(entry.pixels) * entry.pixels;
        return DecodeIcnsArgb(data, entry.pixels);
    }
    if (isRunLength32(entry.type)) {
        std::optional<QByteArray> mask;
        if (entry.maskLength >= kHeaderBytes && !(mask = read(entry.maskOffset, entry.maskLength)))
            return {};
        const QByteArrayView maskData = mask ? QByteArrayView(*mask).sliced(kHeaderBytes) : QByteArrayView();
        decoded = qint64(entry.pixels) * entry.pixels;
        return DecodeIcnsRunLength(data, maskData, entry.pixels);
    }

    // The 1-, 4- and 8-bit pictures of the first Macs, through Qt's ICNS
    // plugin: 48 pixels at most, and found only in the oldest files. A
    // container holding only this chunk (and its mask) makes it image 0 of
    // the plugin, so no other picture of the file is decoded.
    QByteArray single("icns\0\0\0\0", kHeaderBytes);
    single.append(*chunk);
    if (entry.maskLength > 0) {
        const std::optional<QByteArray> mask = read(entry.maskOffset, entry.maskLength);
        if (!mask)
            return {};
        single.append(*mask);
    }
    qToBigEndian<quint32>(quint32(single.size()), single.data() + 4);
    decoded = qint64(entry.pixels) * entry.pixels;
    QBuffer buffer(&single);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "icns");
    return reader.read();
}

} // namespace

IcnsReader IcnsReaderOf(QByteArray icns)
{
    return [icns = std::move(icns)](qsizetype offset, qsizetype length) -> std::optional<QByteArray> {
        if (offset < 0 || length < 0 || offset > icns.size() || length > icns.size() - offset)
            return std::nullopt;
        return icns.mid(offset, length);
    };
}

std::vector<IcnsEntry> ReadIcnsEntries(const IcnsReader& read, qsizetype fileSize)
{
    const std::vector<Chunk> chunks = readChunks(read, fileSize);
    // A file holds one chunk of each type; the first counts when a damaged or
    // hostile one repeats a type.
    QHash<QByteArray, const Chunk*> firstOfType;
    for (const Chunk& chunk : chunks)
        if (!firstOfType.contains(chunk.type))
            firstOfType.insert(chunk.type, &chunk);
    std::vector<IcnsEntry> entries;
    for (const Chunk& chunk : chunks) {
        const ChunkKind* kind = kindOf(chunk.type);
        if (!kind || firstOfType.value(chunk.type) != &chunk)
            continue;
        if (kind->compressed && !compressedDataDecodable(chunk.start))
            continue;
        IcnsEntry entry;
        entry.type = chunk.type;
        entry.pixels = kind->pixels;
        entry.offset = chunk.offset;
        entry.length = chunk.length;
        entry.jpeg2000 = IsJpeg2000(chunk.start);
        if (const Chunk* mask = *kind->maskType ? firstOfType.value(kind->maskType) : nullptr) {
            entry.maskOffset = mask->offset;
            entry.maskLength = mask->length;
        }
        entries.push_back(entry);
    }
    return entries;
}

std::vector<IcnsEntry> ReadIcnsEntries(const QByteArray& icns)
{
    return ReadIcnsEntries(IcnsReaderOf(icns), icns.size());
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

QImage DecodeIcnsEntry(const IcnsReader& read, const IcnsEntry& entry, int atLeast, qint64* decodedPixels)
{
    qint64 decoded = 0;
    QImage picture = decodeEntry(read, entry, atLeast, decoded);
    countDecoded(decoded);
    if (decodedPixels)
        *decodedPixels = decoded;
    return picture;
}

QImage DecodeIcnsEntry(const QByteArray& icns, const IcnsEntry& entry, int atLeast)
{
    return DecodeIcnsEntry(IcnsReaderOf(icns), entry, atLeast);
}

qint64 IcnsPixelsDecoded()
{
    return pixelsDecoded.load(std::memory_order_relaxed);
}

} // namespace platform::linux_impl
