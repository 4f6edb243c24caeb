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

// A binary list written object by object, references and offsets on four
// bytes, so that one object can be shared by any number of references.
// Each adder returns the new object's number.
class BinaryPlistObjects {
public:
    int array(const QList<int>& items) { return add(marker(0xA, items.size()) + references(items)); }
    int dict(const QList<int>& keys, const QList<int>& values)
    {
        return add(marker(0xD, keys.size()) + references(keys) + references(values));
    }
    int ascii(const QByteArray& text) { return add(marker(0x5, text.size()) + text); }
    int utf16(const QString& text)
    {
        QByteArray units;
        for (const QChar c : text)
            units += bigEndian(c.unicode(), 2);
        return add(marker(0x6, text.size()) + units);
    }
    int data(const QByteArray& bytes) { return add(marker(0x4, bytes.size()) + bytes); }
    int boolean(bool value) { return add(QByteArray(1, char(value ? 0x09 : 0x08))); }

    QByteArray bytes(int top) const
    {
        QByteArray table;
        for (const quint64 offset : offsets_)
            table += bigEndian(offset, 4);
        return body_ + table + QByteArray(6, '\0') + char(4) + char(4) + bigEndian(quint64(offsets_.size()), 8)
               + bigEndian(quint64(top), 8) + bigEndian(quint64(body_.size()), 8);
    }

private:
    static QByteArray bigEndian(quint64 value, int bytes)
    {
        QByteArray out(bytes, '\0');
        for (int i = bytes - 1; i >= 0; --i, value >>= 8)
            out[i] = char(value & 0xff);
        return out;
    }
    static QByteArray marker(int type, qsizetype count)
    {
        if (count < 15)
            return QByteArray(1, char(type << 4 | int(count)));
        return QByteArray(1, char(type << 4 | 0xF)) + char(0x12) + bigEndian(quint64(count), 4);
    }
    static QByteArray references(const QList<int>& objects)
    {
        QByteArray out;
        for (const int object : objects)
            out += bigEndian(quint64(object), 4);
        return out;
    }
    int add(const QByteArray& object)
    {
        offsets_.append(quint64(body_.size()));
        body_ += object;
        return int(offsets_.size() - 1);
    }

    QByteArray body_ = "bplist00";
    QList<quint64> offsets_;
};

// A dictionary whose one key holds a NUL: libplist's key getter asserts on it.
inline QByteArray NulKeyPlist()
{
    BinaryPlistObjects list;
    const int key = list.utf16(QStringLiteral("CFBundle") + QChar(0) + QStringLiteral("Name"));
    const int value = list.ascii("x");
    return list.bytes(list.dict({key}, {value}));
}

// A dictionary whose `key` holds a UTF-16 string with U+0000 inside: libplist
// keeps its whole length, but copies it only up to the NUL.
inline QByteArray NulStringPlist(const QByteArray& key)
{
    BinaryPlistObjects list;
    const int name = list.ascii(key);
    const int value = list.utf16(QStringLiteral("public.app-category.") + QChar(0) + QStringLiteral("games"));
    return list.bytes(list.dict({name}, {value}));
}

// Arrays of `fanout` references, `levels` deep, all ending on one data object
// of `dataBytes`: a parser that copies at every reference makes
// fanout^levels copies of it.
inline QByteArray SharedDataPlist(int fanout, int levels, int dataBytes)
{
    BinaryPlistObjects list;
    int object = list.data(QByteArray(dataBytes, 'x'));
    for (int level = 0; level < levels; ++level)
        object = list.array(QList<int>(fanout, object));
    return list.bytes(object);
}

// A dictionary holding under `key` a chain of `depth` one-element arrays
// above a tree of 2^`doublings` leaves, each level of the tree referring
// twice to the next: its description indents every leaf by the whole depth.
inline QByteArray DeepWidePlist(const QByteArray& key, int depth, int doublings)
{
    BinaryPlistObjects list;
    int object = list.ascii("leaf");
    for (int level = 0; level < doublings; ++level)
        object = list.array({object, object});
    for (int level = 0; level < depth; ++level)
        object = list.array({object});
    const int name = list.ascii(key);
    return list.bytes(list.dict({name}, {object}));
}
