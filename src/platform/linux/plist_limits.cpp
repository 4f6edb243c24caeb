#include "platform/linux/plist_limits.h"

#include <QByteArrayView>
#include <algorithm>
#include <unordered_map>
#include <vector>

namespace platform::linux_impl {

namespace {

constexpr qsizetype kTrailerBytes = 32;

// Containers opened minus containers closed, at the deepest. Tags inside
// comments count too, which can only overstate the depth.
bool xmlWithinLimits(QByteArrayView xml)
{
    int depth = 0;
    for (qsizetype at = xml.indexOf('<'); at >= 0; at = xml.indexOf('<', at + 1)) {
        const QByteArrayView tag = xml.sliced(at + 1);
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

// A binary list's object table, followed from the top object with the depth
// and the expanded size of every object worked out once.
class BinaryWalk {
public:
    explicit BinaryWalk(QByteArrayView data) : data_(data) {}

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
                seen_[done.object] = {kDone, done.depth, done.nodes};
                if (!frames_.empty() && !addChild(frames_.back(), done.depth, done.nodes))
                    return false;
                continue;
            }
            const quint64 child = readUInt(frame.refsAt + qsizetype(frame.next) * refBytes_, refBytes_);
            ++frame.next;
            const auto seen = seen_.find(child);
            if (child >= objects_ || (seen != seen_.end() && seen->second.state == kOpen)) // out of the table, or a loop
                return false;
            if (seen != seen_.end()) {
                if (!addChild(frame, seen->second.depth, seen->second.nodes))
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
    };
    struct Frame {
        quint64 object;
        qsizetype refsAt; // where its references begin
        quint64 refs;
        quint64 next = 0;
        int depth = 1;
        qint64 nodes = 1;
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

    // Pushes the object's frame: containers (array, set, dictionary) have
    // references, anything else is one leaf node.
    bool open(quint64 object)
    {
        const qsizetype end = data_.size() - kTrailerBytes;
        const quint64 offset = readUInt(table_ + qsizetype(object) * offsetBytes_, offsetBytes_);
        if (offset < 8 || offset >= quint64(end))
            return false;
        const quint8 marker = quint8(data_[qsizetype(offset)]);
        const int type = marker >> 4;
        Frame frame{object, qsizetype(offset) + 1, 0};
        if (type == 0xA || type == 0xC || type == 0xD) {
            quint64 count = marker & 0xF;
            if (count == 0xF) { // the count follows as an integer object
                if (frame.refsAt >= end)
                    return false;
                const quint8 intMarker = quint8(data_[frame.refsAt]);
                const int bytes = 1 << (intMarker & 0xF);
                if (intMarker >> 4 != 1 || bytes > 8 || frame.refsAt + 1 + bytes > end)
                    return false;
                count = readUInt(frame.refsAt + 1, bytes);
                frame.refsAt += 1 + bytes;
            }
            const quint64 room = quint64(end - frame.refsAt) / quint64(refBytes_);
            if (count > room || (type == 0xD && count * 2 > room))
                return false;
            frame.refs = type == 0xD ? count * 2 : count;
        }
        seen_[object] = {kOpen, 0, 0};
        frames_.push_back(frame);
        return true;
    }

    static bool addChild(Frame& parent, int depth, qint64 nodes)
    {
        parent.depth = std::max(parent.depth, depth + 1);
        parent.nodes += nodes;
        return parent.depth <= kMaxPlistDepth && parent.nodes <= kMaxPlistNodes;
    }

    QByteArrayView data_;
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

bool PlistWithinLimits(const QByteArray& bytes)
{
    if (bytes.startsWith("bplist00"))
        return BinaryWalk(bytes).withinLimits();
    return xmlWithinLimits(bytes);
}

} // namespace platform::linux_impl
