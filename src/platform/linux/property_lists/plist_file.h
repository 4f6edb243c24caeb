#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include <plist/plist.h>

#include "platform/linux/property_lists/plist_limits.h"

namespace platform::linux_impl {

// A keyed-archive object reference (the UID type of binary property lists).
struct PlistUid {
    quint64 value = 0;
    friend bool operator==(const PlistUid&, const PlistUid&) = default;
};

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistNode = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

// Parses a property list in XML or binary form into libplist's tree; none
// when the bytes are not a property list or pass the limits of plist_limits.h
// (other ones for a kind of file with bounds of its own).
PlistNode ParsePlistNode(const QByteArray& bytes, const PlistLimits& limits = {});

// The items of an array node, in order; none for any other node. Read with
// libplist's iterator: asking for an item by its index walks a parsed array
// from its start, so reading every item that way takes time in the square
// of their number.
std::vector<plist_t> PlistArrayItems(plist_t array);

// Hands each entry of a dictionary node to `visit(key, value)` in order
// until it returns false; the key lives only for the call.
template <typename Visit>
void ForEachPlistDictItem(plist_t dict, Visit visit)
{
    if (plist_get_node_type(dict) != PLIST_DICT)
        return;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(dict, &it);
    const std::unique_ptr<void, decltype(&free)> iterator(it, &free);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dict, it, &key, &value);
        if (!key)
            return;
        const std::unique_ptr<char, decltype(&free)> owned(key, &free);
        if (!visit(static_cast<const char*>(key), value))
            return;
    }
}

// A string node's bytes, UTF-8 or not, up to its first NUL: libplist may
// keep one read from XML or UTF-16 inside the string's length (and not
// every version copies what follows it), while the defaults tool prints a
// string as C text and an XML element cannot hold it. A view into the node.
QByteArrayView PlistStringBytes(plist_t node);

// Parses a property list in XML or binary form. Dictionaries become
// QVariantMap, arrays QVariantList, strings QString, integers qint64, reals
// double, Booleans bool, dates QDateTime, data QByteArray and UIDs PlistUid.
// Nothing when the bytes are not a property list.
std::optional<QVariant> ParsePropertyList(const QByteArray& bytes);
// One node of a parsed tree and what it holds, in the same types.
QVariant PlistNodeToVariant(plist_t node);

// Reads and parses the file; nothing when it cannot be read or parsed, or
// is larger than a bundle's files may be (bounded_file.h).
std::optional<QVariant> ReadPropertyListFile(const QString& path);

} // namespace platform::linux_impl

Q_DECLARE_METATYPE(platform::linux_impl::PlistUid)
