#include "platform/linux/recent_items/shared_file_list_store.h"

#include "platform/linux/property_lists/plist_file.h"

#include "platform/linux/core/bounded_file.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <plist/plist.h>
#include <string>
#include <vector>

namespace platform::linux_impl {

namespace {

constexpr qint64 kMaxStoreBytes = 16 * 1024 * 1024;
// A recent-items list keeps a few dozen entries. Items may all refer to one
// bookmark, so a store of a few hundred kilobytes could otherwise list a
// hundred thousand paths of kilobytes each: the first ones are read.
constexpr qsizetype kMaxItems = 1000;

bool isType(plist_t node, plist_type type)
{
    return node && plist_get_node_type(node) == type;
}

// The object graph of a keyed archive: values are stored in `$objects` and
// referred to by UID. The tree is walked with libplist's pointer accessors,
// which take strings with any bytes, and each lookup follows one reference
// only, so a hostile archive cannot lead the reader round in circles.
// References by UID are not copied by libplist, so the limits on a parsed
// list do not bound how often one object is reached: every item of a hostile
// store may refer to one dictionary of thousands of keys, or to one data
// object of megabytes. Each lookup in an object is therefore made once, and
// each data object copied once, its bytes then shared.
class KeyedArchive {
public:
    explicit KeyedArchive(plist_t objects) : objects_(PlistArrayItems(objects)) {}

    plist_t resolve(plist_t node) const
    {
        if (!isType(node, PLIST_UID))
            return node;
        uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        return uid < objects_.size() ? objects_[uid] : nullptr;
    }

    // A member of an archived dictionary (NS.keys / NS.objects), or of a
    // keyed object that stores its members under their own names.
    plist_t member(plist_t object, const char* key) const
    {
        plist_t map = resolve(object);
        if (!isType(map, PLIST_DICT))
            return nullptr;
        const auto [found, isNew] = members_.try_emplace({map, key}, nullptr);
        if (isNew)
            found->second = memberOf(map, key);
        return found->second;
    }

    // The elements of an array, plain or archived (NS.objects).
    plist_t array(plist_t node) const
    {
        plist_t value = resolve(node);
        if (isType(value, PLIST_DICT))
            value = resolve(entry(value, "NS.objects"));
        return isType(value, PLIST_ARRAY) ? value : nullptr;
    }

    QByteArray data(plist_t node) const
    {
        plist_t value = resolve(node);
        if (isType(value, PLIST_DICT))
            value = resolve(entry(value, "NS.data"));
        if (!isType(value, PLIST_DATA))
            return {};
        const auto [found, isNew] = data_.try_emplace(value);
        if (isNew) {
            uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(value, &length);
            found->second = bytes ? QByteArray(bytes, qsizetype(length)) : QByteArray();
        }
        return found->second;
    }

private:
    // A dictionary's entry, unresolved; libplist looks it up one key after
    // the other.
    plist_t entry(plist_t dict, const char* name) const
    {
        const auto [found, isNew] = entries_.try_emplace({dict, name}, nullptr);
        if (isNew)
            found->second = plist_dict_get_item(dict, name);
        return found->second;
    }

    bool textIs(plist_t node, const char* expected) const
    {
        plist_t value = resolve(node);
        if (isType(value, PLIST_DICT))
            value = resolve(entry(value, "NS.string"));
        if (!isType(value, PLIST_STRING))
            return false;
        uint64_t length = 0;
        const char* bytes = plist_get_string_ptr(value, &length);
        return bytes && length == std::strlen(expected) && std::memcmp(bytes, expected, length) == 0;
    }

    plist_t memberOf(plist_t map, const char* key) const
    {
        plist_t keys = entry(map, "NS.keys");
        plist_t values = entry(map, "NS.objects");
        if (!isType(keys, PLIST_ARRAY) || !isType(values, PLIST_ARRAY))
            return resolve(entry(map, key));
        const std::vector<plist_t> keyItems = PlistArrayItems(keys);
        const std::vector<plist_t> valueItems = PlistArrayItems(values);
        for (std::size_t i = 0; i < std::min(keyItems.size(), valueItems.size()); ++i) {
            if (textIs(keyItems[i], key))
                return resolve(valueItems[i]);
        }
        return nullptr;
    }

    using Lookup = std::pair<plist_t, std::string>;
    std::vector<plist_t> objects_;
    mutable std::map<Lookup, plist_t> members_;
    mutable std::map<Lookup, plist_t> entries_;
    mutable std::map<plist_t, QByteArray> data_;
};

} // namespace

std::optional<QList<QByteArray>> ReadSharedFileListStore(const QString& path)
{
    // A store holds a few kilobytes of bookmarks. The bound also keeps a pipe
    // or a device in its place from holding the launcher up.
    const auto read = ReadBoundedFile(path, kMaxStoreBytes);
    if (!read || read->isEmpty())
        return std::nullopt;
    const QByteArray& bytes = *read;
    // Parsed within the same limits as every other property list: the store
    // is a file anyone with the user's rights can replace.
    const PlistNode root = ParsePlistNode(bytes);
    plist_t parsed = root.get();
    if (!isType(parsed, PLIST_DICT))
        return std::nullopt;

    plist_t objects = plist_dict_get_item(parsed, "$objects");
    plist_t top = plist_dict_get_item(parsed, "$top");
    if (!isType(objects, PLIST_ARRAY) || !isType(top, PLIST_DICT))
        return std::nullopt;
    const KeyedArchive archive(objects);
    plist_t items = archive.member(plist_dict_get_item(top, "root"), "items");
    if (!items)
        return std::nullopt;

    QList<QByteArray> bookmarks;
    for (const plist_t item : PlistArrayItems(archive.array(items))) {
        if (bookmarks.size() == kMaxItems)
            break;
        bookmarks.append(archive.data(archive.member(item, "Bookmark")));
    }
    return bookmarks;
}

} // namespace platform::linux_impl
