#include "platform/linux/shared_file_list_store.h"

#include "platform/linux/plist_file.h"

#include "platform/linux/bounded_file.h"

#include <memory>
#include <plist/plist.h>

namespace platform::linux_impl {

namespace {

constexpr qint64 kMaxStoreBytes = 16 * 1024 * 1024;

bool isType(plist_t node, plist_type type)
{
    return node && plist_get_node_type(node) == type;
}

// The object graph of a keyed archive: values are stored in `$objects` and
// referred to by UID. The tree is walked with libplist's pointer accessors,
// which take strings with any bytes, and each lookup follows one reference
// only, so a hostile archive cannot lead the reader round in circles.
class KeyedArchive {
public:
    explicit KeyedArchive(plist_t objects) : objects_(objects), count_(plist_array_get_size(objects)) {}

    plist_t resolve(plist_t node) const
    {
        if (!isType(node, PLIST_UID))
            return node;
        uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        return uid < count_ ? plist_array_get_item(objects_, uint32_t(uid)) : nullptr;
    }

    QByteArray text(plist_t node) const
    {
        plist_t value = resolve(node);
        if (isType(value, PLIST_DICT))
            value = resolve(plist_dict_get_item(value, "NS.string"));
        if (!isType(value, PLIST_STRING))
            return {};
        uint64_t length = 0;
        const char* bytes = plist_get_string_ptr(value, &length);
        return bytes ? QByteArray(bytes, qsizetype(length)) : QByteArray();
    }

    // A member of an archived dictionary (NS.keys / NS.objects), or of a
    // keyed object that stores its members under their own names.
    plist_t member(plist_t object, const char* key) const
    {
        plist_t map = resolve(object);
        if (!isType(map, PLIST_DICT))
            return nullptr;
        plist_t keys = plist_dict_get_item(map, "NS.keys");
        plist_t values = plist_dict_get_item(map, "NS.objects");
        if (!isType(keys, PLIST_ARRAY) || !isType(values, PLIST_ARRAY))
            return resolve(plist_dict_get_item(map, key));
        const uint32_t count = std::min(plist_array_get_size(keys), plist_array_get_size(values));
        for (uint32_t i = 0; i < count; ++i) {
            if (text(plist_array_get_item(keys, i)) == key)
                return resolve(plist_array_get_item(values, i));
        }
        return nullptr;
    }

    // The elements of an array, plain or archived (NS.objects).
    plist_t array(plist_t node) const
    {
        plist_t value = resolve(node);
        if (isType(value, PLIST_DICT))
            value = resolve(plist_dict_get_item(value, "NS.objects"));
        return isType(value, PLIST_ARRAY) ? value : nullptr;
    }

    QByteArray data(plist_t node) const
    {
        plist_t value = resolve(node);
        if (isType(value, PLIST_DICT))
            value = resolve(plist_dict_get_item(value, "NS.data"));
        if (!isType(value, PLIST_DATA))
            return {};
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(value, &length);
        return bytes ? QByteArray(bytes, qsizetype(length)) : QByteArray();
    }

private:
    plist_t objects_;
    uint32_t count_;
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
    if (plist_t list = archive.array(items)) {
        for (uint32_t i = 0; i < plist_array_get_size(list); ++i)
            bookmarks.append(archive.data(archive.member(plist_array_get_item(list, i), "Bookmark")));
    }
    return bookmarks;
}

} // namespace platform::linux_impl
