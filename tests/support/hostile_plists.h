#pragma once

#include <QByteArray>
#include <QtEndian>

// Property lists made to break a parser that recurses and copies shared
// objects: deep nesting, and small binary lists that expand enormously.

// An XML list of `levels` arrays, each inside the one before.
inline QByteArray NestedXmlPlist(int levels)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
           + QByteArray("<array>").repeated(levels) + QByteArray("</array>").repeated(levels) + "</plist>\n";
}

// A binary list of `levels` arrays, each holding `references` (1 to 14)
// references to the next one: one nests them, two double the tree at every level.
inline QByteArray NestedBinaryPlist(int levels, int references = 1)
{
    const auto bigEndian = [](quint64 value, int bytes) {
        QByteArray out(bytes, '\0');
        for (int i = bytes - 1; i >= 0; --i, value >>= 8)
            out[i] = char(value & 0xff);
        return out;
    };
    QByteArray data("bplist00");
    QByteArray offsets;
    for (int level = 0; level < levels; ++level) {
        offsets += bigEndian(quint64(data.size()), 4);
        const bool last = level == levels - 1;
        data += char(0xA0 | (last ? 0 : references));
        for (int r = 0; !last && r < references; ++r)
            data += bigEndian(quint64(level + 1), 4);
    }
    const quint64 table = quint64(data.size());
    return data + offsets + QByteArray(6, '\0') + char(4) + char(4) + bigEndian(quint64(levels), 8)
           + bigEndian(0, 8) + bigEndian(table, 8);
}
