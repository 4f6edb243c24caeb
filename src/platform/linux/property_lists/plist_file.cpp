#include "platform/linux/property_lists/plist_file.h"

#include "platform/linux/core/bounded_file.h"
#include "platform/linux/property_lists/plist_limits.h"

#include <QDateTime>
#include <QTimeZone>
#include <cstring>

namespace platform::linux_impl {

namespace {

// Binary property lists nest by reference; a hostile file can make the tree
// deep, so conversion stops descending past this depth.
constexpr int kMaxDepth = 512;

QVariant toVariant(plist_t node, int depth)
{
    if (!node || depth > kMaxDepth)
        return {};
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return bool(value);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return qint64(value);
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_STRING:
        return QString::fromUtf8(PlistStringBytes(node));
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* data = plist_get_data_ptr(node, &length);
        return QByteArray(data, data ? qsizetype(length) : 0);
    }
    case PLIST_DATE: {
        int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // Property-list dates count from 2001-01-01 UTC.
        const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
        return epoch.addMSecs(qint64(seconds) * 1000 + microseconds / 1000);
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return QVariant::fromValue(PlistUid{value});
    }
    case PLIST_ARRAY: {
        const std::vector<plist_t> items = PlistArrayItems(node);
        QVariantList list;
        list.reserve(qsizetype(items.size()));
        for (const plist_t item : items)
            list.append(toVariant(item, depth + 1));
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        ForEachPlistDictItem(node, [&map, depth](const char* key, plist_t value) {
            map.insert(QString::fromUtf8(key), toVariant(value, depth + 1));
            return true;
        });
        return map;
    }
    default:
        return {};
    }
}

} // namespace

QByteArrayView PlistStringBytes(plist_t node)
{
    // The pointer form: the copying getter aborts on a string holding a NUL.
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    return text ? QByteArrayView(text, qsizetype(strnlen(text, size_t(length)))) : QByteArrayView();
}

std::vector<plist_t> PlistArrayItems(plist_t array)
{
    std::vector<plist_t> items;
    if (plist_get_node_type(array) != PLIST_ARRAY)
        return items;
    items.reserve(plist_array_get_size(array));
    plist_array_iter it = nullptr;
    plist_array_new_iter(array, &it);
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(array, it, &item);
        if (!item)
            break;
        items.push_back(item);
    }
    free(it);
    return items;
}

PlistNode ParsePlistNode(const QByteArray& bytes, const PlistLimits& limits)
{
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max() || !PlistWithinLimits(bytes, limits))
        return nullptr;
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    return PlistNode(root);
}

std::optional<QVariant> ParsePropertyList(const QByteArray& bytes)
{
    const PlistNode root = ParsePlistNode(bytes);
    if (!root)
        return std::nullopt;
    return toVariant(root.get(), 0);
}

QVariant PlistNodeToVariant(plist_t node)
{
    return toVariant(node, 0);
}

std::optional<QVariant> ReadPropertyListFile(const QString& path)
{
    const std::optional<QByteArray> bytes = ReadBoundedFile(path);
    return bytes ? ParsePropertyList(*bytes) : std::nullopt;
}

} // namespace platform::linux_impl
