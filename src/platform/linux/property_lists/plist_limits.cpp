#include "platform/linux/property_lists/plist_limits.h"

#include <QByteArrayView>
#include <algorithm>
#include <unordered_map>
#include <vector>

namespace platform::linux_impl {

namespace {

constexpr qsizetype kTrailerBytes = 32;

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Containers opened minus containers closed, at the deepest, and elements
// opened, each at most one node. Tags inside comments count too, which can
// only overstate both.
bool xmlWithinLimits(QByteArrayView xml, const PlistLimits& limits)
{
    const qint64 maxNodes = limits.maxNodes;
    if (xml.size() > limits.maxBytes)
        return false;
    int depth = 0;
    qint64 elements = 0;
    for (qsizetype at = xml.indexOf('<'); at >= 0; at = xml.indexOf('<', at + 1)) {
        const QByteArrayView tag = xml.sliced(at + 1);
        if (!tag.isEmpty() && isLetter(tag.front()) && ++elements > maxNodes)
            return false;
        if (tag.startsWith("/array") || tag.startsWith("/dict")) {
            depth = std::max(0, depth - 1);
        } else if (tag.startsWith("array") || tag.startsWith("dict")) {
            const qsizetype end = xml.indexOf('>', at);
            if (end < 0)
                return true; // unterminated: libplist refuses it
            if (xml[end - 1] != '/' && ++depth > kMaxPlistDepth)
                return false;
        }
    }
    return true;
}

// A binary list's object table, followed from the top object with the depth,
// the expanded node count and the expanded bytes of every object worked out
// once.
class BinaryWalk {
public:
    BinaryWalk(QByteArrayView data, const PlistLimits& limits)
        : data_(data), maxNodes_(limits.maxNodes), maxBytes_(limits.maxBytes)
    {
    }

    bool withinLimits()
    {
        if (!readTrailer())
            return false;
        if (!open(top_))
            return false;
        while (!frames_.empty()) {
            Frame& frame = frames_.back();
            if (frame.next == frame.refs) {
                const Frame done = frame;
                frames_.pop_back();
                const Seen& seen = seen_[done.object] = {kDone, done.depth, done.nodes, done.bytes, done.holdsNul};
                if (!frames_.empty() && !addChild(frames_.back(), seen))
                    return false;
                continue;
            }
            const quint64 child = readUInt(frame.refsAt + qsizetype(frame.next) * refBytes_, refBytes_);
            ++frame.next;
            const auto seen = seen_.find(child);
            if (child >= objects_ || (seen != seen_.end() && seen->second.state == kOpen)) // out of the table, or a loop
                return false;
            if (seen != seen_.end()) {
                if (!addChild(frame, seen->second))
                    return false;
            } else if (int(frames_.size()) >= kMaxPlistDepth || !open(child)) {
                return false;
            }
        }
        return true;
    }

private:
    enum State : quint8 { kOpen, kDone };
    struct Seen {
        State state;
        int depth;
        qint64 nodes;
        qint64 bytes;
        bool holdsNul; // a string with a NUL inside
    };
    struct Frame {
        quint64 object;
        qsizetype refsAt; // where its references begin
        quint64 refs;
        bool isDict = false;
        quint64 next = 0;
        int depth = 1;
        qint64 nodes = 1;
        qint64 bytes = 0;
        bool holdsNul = false;
    };

    quint64 readUInt(qsizetype at, int bytes) const
    {
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | quint8(data_[at + i]);
        return value;
    }

    bool readTrailer()
    {
        if (data_.size() < 8 + kTrailerBytes)
            return false;
        const qsizetype trailer = data_.size() - kTrailerBytes;
        offsetBytes_ = quint8(data_[trailer + 6]);
        refBytes_ = quint8(data_[trailer + 7]);
        objects_ = readUInt(trailer + 8, 8);
        top_ = readUInt(trailer + 16, 8);
        const quint64 table = readUInt(trailer + 24, 8);
        if (offsetBytes_ < 1 || offsetBytes_ > 8 || refBytes_ < 1 || refBytes_ > 8 || objects_ == 0
            || top_ >= objects_ || table < 8 || table > quint64(trailer)
            || objects_ > (quint64(trailer) - table) / quint64(offsetBytes_))
            return false;
        table_ = qsizetype(table);
        return true;
    }

    qsizetype end() const { return data_.size() - kTrailerBytes; }

    // The count in the marker's low half, or the integer object after it when
    // that half is 0xF; `at` moves past what was read.
    bool readCount(quint8 marker, qsizetype& at, quint64& count) const
    {
        count = marker & 0xF;
        if (count != 0xF)
            return true;
        if (at >= end())
            return false;
        const quint8 intMarker = quint8(data_[at]);
        const int bytes = 1 << (intMarker & 0xF);
        if (intMarker >> 4 != 1 || bytes > 8 || at + 1 + bytes > end())
            return false;
        count = readUInt(at + 1, bytes);
        at += 1 + bytes;
        return true;
    }

    // Whether the `units` characters of `unitBytes` bytes each from `at`
    // hold one that is zero.
    bool holdsZero(qsizetype at, qsizetype units, int unitBytes) const
    {
        for (qsizetype i = 0; i < units; ++i) {
            if (readUInt(at + i * unitBytes, unitBytes) == 0)
                return true;
        }
        return false;
    }

    // Pushes the object's frame: containers (array, set, dictionary) have
    // references; anything else is one leaf node, whose strings and data
    // count their bytes as libplist will hold them (UTF-16 text as UTF-8, up
    // to three bytes a character).
    bool open(quint64 object)
    {
        const quint64 offset = readUInt(table_ + qsizetype(object) * offsetBytes_, offsetBytes_);
        if (offset < 8 || offset >= quint64(end()))
            return false;
        const quint8 marker = quint8(data_[qsizetype(offset)]);
        const int type = marker >> 4;
        Frame frame{object, qsizetype(offset) + 1, 0};
        if (type == 0xA || type == 0xC || type == 0xD || (type >= 0x4 && type <= 0x7)) {
            quint64 count = 0;
            if (!readCount(marker, frame.refsAt, count))
                return false;
            const quint64 room = quint64(end() - frame.refsAt);
            if (type >= 0x4 && type <= 0x7) {
                const int unitBytes = type == 0x6 ? 2 : 1;
                if (count > room / quint64(unitBytes))
                    return false;
                frame.bytes = qint64(count) * (type == 0x6 ? 3 : 1);
                if (frame.bytes > maxBytes_)
                    return false;
                frame.holdsNul = type != 0x4 && holdsZero(frame.refsAt, qsizetype(count), unitBytes);
            } else {
                if (count > room / quint64(refBytes_) || (type == 0xD && count * 2 > room / quint64(refBytes_)))
                    return false;
                frame.refs = type == 0xD ? count * 2 : count;
                frame.isDict = type == 0xD;
            }
        }
        seen_[object] = {kOpen, 0, 0, 0, false};
        frames_.push_back(frame);
        return true;
    }

    // A dictionary's references are its keys, then its values.
    bool addChild(Frame& parent, const Seen& child) const
    {
        const bool isKey = parent.isDict && parent.next - 1 < parent.refs / 2;
        parent.depth = std::max(parent.depth, child.depth + 1);
        parent.nodes += child.nodes;
        parent.bytes += child.bytes;
        return !(isKey && child.holdsNul) && parent.depth <= kMaxPlistDepth && parent.nodes <= maxNodes_
               && parent.bytes <= maxBytes_;
    }

    QByteArrayView data_;
    qint64 maxNodes_;
    qint64 maxBytes_;
    int offsetBytes_ = 0;
    int refBytes_ = 0;
    quint64 objects_ = 0;
    quint64 top_ = 0;
    qsizetype table_ = 0;
    // Only the objects reached, which the node limit bounds, not the whole table.
    std::unordered_map<quint64, Seen> seen_;
    std::vector<Frame> frames_;
};

} // namespace

bool PlistWithinLimits(const QByteArray& bytes, const PlistLimits& limits)
{
    if (bytes.startsWith("bplist00"))
        return BinaryWalk(bytes, limits).withinLimits();
    return xmlWithinLimits(bytes, limits);
}

} // namespace platform::linux_impl
