#include "platform/linux/recent_items/bookmark_reader.h"

#include <QSet>
#include <QStringList>
#include <climits>

namespace platform::linux_impl {

namespace {

constexpr quint32 kHeaderFlags = 0x10040000;
constexpr quint32 kTocMagic = 0xFFFFFFFE;
constexpr quint32 kPathKey = 0x1004;
constexpr quint32 kStringType = 0x0101;
constexpr quint32 kArrayType = 0x0601;
constexpr int kHeaderSize = 48;
// A well-formed bookmark has one or two tables of contents.
constexpr int kMaxTocs = 64;

// Little-endian reads that stay inside the data; offsets are 64-bit so that
// adding a hostile 32-bit offset cannot wrap around.
class BookmarkBytes {
public:
    explicit BookmarkBytes(const QByteArray& bytes) : bytes_(bytes) {}

    std::optional<quint32> u32(quint64 at) const
    {
        if (at + 4 > quint64(bytes_.size()))
            return std::nullopt;
        const auto* p = reinterpret_cast<const uchar*>(bytes_.constData()) + at;
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }

    std::optional<QByteArray> slice(quint64 at, quint64 length) const
    {
        if (at + length > quint64(bytes_.size()))
            return std::nullopt;
        return bytes_.mid(qsizetype(at), qsizetype(length));
    }

private:
    const QByteArray& bytes_;
};

// A record: u32 length of its data, u32 type, then the data.
struct Record {
    quint64 data = 0;
    quint32 length = 0;
};

std::optional<Record> recordAt(const BookmarkBytes& bytes, quint64 at, quint32 type)
{
    const auto length = bytes.u32(at);
    const auto recordType = bytes.u32(at + 4);
    if (!length || !recordType || *recordType != type || !bytes.slice(at + 8, *length))
        return std::nullopt;
    return Record{at + 8, *length};
}

bool isFileName(const QString& component)
{
    return !component.isEmpty() && component != QLatin1String(".") && component != QLatin1String("..")
           && !component.contains(QLatin1Char('/')) && !component.contains(QChar(0));
}

// The path entry: an array of offsets of string records, one per component.
std::optional<QString> pathFromArray(const BookmarkBytes& bytes, quint64 dataStart, quint32 arrayOffset)
{
    const auto array = recordAt(bytes, dataStart + arrayOffset, kArrayType);
    if (!array || array->length == 0)
        return std::nullopt;
    QStringList components;
    quint64 pathBytes = 0;
    for (quint64 i = 0; i + 4 <= array->length; i += 4) {
        const auto offset = bytes.u32(array->data + i);
        // Each element must be a string: an element naming an array (itself
        // or another) ends the read instead of being followed.
        const auto string = offset ? recordAt(bytes, dataStart + *offset, kStringType) : std::nullopt;
        if (!string)
            return std::nullopt;
        // Elements may all name one string record: the path is bounded by
        // what a path can hold, not by the size of the data.
        pathBytes += 1 + string->length;
        if (pathBytes >= PATH_MAX)
            return std::nullopt;
        const QString component = QString::fromUtf8(*bytes.slice(string->data, string->length));
        if (!isFileName(component))
            return std::nullopt;
        components.append(component);
    }
    return QLatin1Char('/') + components.join(QLatin1Char('/'));
}

} // namespace

std::optional<QString> ReadBookmarkPath(const QByteArray& bookmark)
{
    const BookmarkBytes bytes(bookmark);
    if (bookmark.size() < kHeaderSize || !bookmark.startsWith("book") || bytes.u32(8) != kHeaderFlags)
        return std::nullopt;
    const auto dataStart = bytes.u32(12);
    if (!dataStart || *dataStart < kHeaderSize)
        return std::nullopt;
    auto tocOffset = bytes.u32(*dataStart);

    QSet<quint32> visited;
    while (tocOffset && *tocOffset != 0 && !visited.contains(*tocOffset) && visited.size() < kMaxTocs) {
        visited.insert(*tocOffset);
        const quint64 toc = quint64(*dataStart) + *tocOffset;
        if (bytes.u32(toc + 4) != kTocMagic)
            return std::nullopt;
        const auto count = bytes.u32(toc + 16);
        if (!count)
            return std::nullopt;
        for (quint64 i = 0; i < *count; ++i) {
            const quint64 entry = toc + 20 + 12 * i;
            const auto key = bytes.u32(entry);
            const auto offset = bytes.u32(entry + 4);
            if (!key || !offset)
                return std::nullopt;
            if (*key == kPathKey)
                return pathFromArray(bytes, *dataStart, *offset);
        }
        tocOffset = bytes.u32(toc + 12);
    }
    return std::nullopt;
}

} // namespace platform::linux_impl
