#include "platform/linux/property_lists/plist_xml.h"

#include "platform/linux/property_lists/plist_file.h"

#include <cstring>

namespace platform::linux_impl {

namespace {

// More than the value's XML text can take (every node's tags and
// indentation, its text with every character escaped), counted until it
// passes `limit`.
qint64 xmlBytes(plist_t node, int depth, qint64 limit)
{
    qint64 total = depth + 32;
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        if (!text || std::strlen(text) != length)
            return limit + 1;
        return total + 6 * qint64(length);
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        plist_get_data_ptr(node, &length);
        return total + (2 + depth) * qint64(length); // base64 in lines, each indented
    }
    case PLIST_ARRAY:
        for (const plist_t item : PlistArrayItems(node)) {
            if (total > limit)
                break;
            total += xmlBytes(item, depth + 1, limit);
        }
        return total;
    case PLIST_DICT: {
        if (total > limit)
            return total;
        ForEachPlistDictItem(node, [&total, depth, limit](const char* key, plist_t value) {
            total += depth + 1 + 32 + 6 * qint64(std::strlen(key));
            total += xmlBytes(value, depth + 1, limit);
            return total <= limit;
        });
        return total;
    }
    default:
        return total;
    }
}

} // namespace

PlistXml PlistValueAsXml(plist_t value, qint64 maxBytes)
{
    if (xmlBytes(value, 1, maxBytes) > maxBytes)
        return {std::nullopt, true};
    const PlistNode copy(plist_copy(value));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(copy.get(), &xml, &length);
    if (!xml)
        return {};
    QByteArray text(xml, qsizetype(length));
    plist_to_xml_free(xml);
    return {text, false};
}

} // namespace platform::linux_impl
