#include "platform/property_lists/preferences_values.h"

#include "platform/linux/property_lists/defaults_description.h"
#include "platform/linux/property_lists/plist_file.h"
#include "platform/linux/property_lists/plist_xml.h"
#include "platform/system/preferences_folder.h"

#include <cstring>

namespace platform {

namespace {

using namespace linux_impl;

// A string's bytes as libplist holds them: a string read from UTF-16 with a
// NUL inside keeps its whole length but is copied only up to the NUL.
QByteArray stringBytes(plist_t node)
{
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    return text ? QByteArray(text, qsizetype(strnlen(text, size_t(length)))) : QByteArray();
}

// A settings value is a number, a Boolean or a short text: one of another
// kind whose XML would pass this is not written back (nor printed by the
// defaults tool, whose answers have the same bound).
constexpr qint64 kMaxValueXmlBytes = 1024 * 1024;

constexpr QByteArrayView kXmlBodyStart = "<plist version=\"1.0\">\n";
constexpr QByteArrayView kXmlBodyEnd = "</plist>";

// The element of a value written alone as a property list: what stands
// between the document's "<plist>" line and its "</plist>".
QByteArray elementXml(plist_t node)
{
    const PlistXml xml = PlistValueAsXml(node, kMaxValueXmlBytes);
    if (!xml.text)
        return {};
    const qsizetype start = xml.text->indexOf(kXmlBodyStart);
    const qsizetype end = xml.text->lastIndexOf(kXmlBodyEnd);
    if (start < 0 || end < start)
        return {};
    return xml.text->mid(start + kXmlBodyStart.size(), end - start - kXmlBodyStart.size());
}

StoredValue printedValue(plist_t node)
{
    StoredValue printed;
    printed.printed = DefaultsDescription(PlistNodeToVariant(node));
    return printed;
}

StoredValue storedValue(plist_t node)
{
    StoredValue stored;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        stored.kind = StoredValue::Kind::Boolean;
        stored.boolean = value != 0;
        break;
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        stored.kind = StoredValue::Kind::Integer;
        stored.integer = qint64(value);
        break;
    }
    case PLIST_REAL:
        stored.kind = StoredValue::Kind::Real;
        plist_get_real_val(node, &stored.real);
        break;
    case PLIST_STRING:
        stored.kind = StoredValue::Kind::String;
        stored.bytes = stringBytes(node);
        break;
    default:
        stored.bytes = elementXml(node);
        break;
    }
    return stored;
}

} // namespace

std::optional<PreferencesValues> ReadPreferencesValues(const QByteArray& bytes, const QStringList& keys,
                                                       ValueForm form, const QString& arrayKey)
{
    const CNumericLocale cNumbers;
    const PlistNode root = ParsePlistNode(bytes, PlistLimits{kMaxPreferencesElements, kMaxPreferencesFileBytes});
    if (!root)
        return std::nullopt;
    PreferencesValues found;
    if (plist_get_node_type(root.get()) != PLIST_DICT)
        return found;
    for (const QString& key : keys) {
        if (const plist_t node = plist_dict_get_item(root.get(), key.toUtf8().constData()))
            found.values.insert(key, form == ValueForm::Printed ? printedValue(node) : storedValue(node));
    }
    if (arrayKey.isEmpty())
        return found;
    const plist_t array = plist_dict_get_item(root.get(), arrayKey.toUtf8().constData());
    if (!array || plist_get_node_type(array) != PLIST_ARRAY)
        return found;
    QList<QByteArray> strings;
    for (const plist_t item : PlistArrayItems(array)) {
        if (plist_get_node_type(item) == PLIST_STRING)
            strings.append(stringBytes(item));
    }
    found.strings = std::move(strings);
    return found;
}

bool IsBinaryPropertyList(const QByteArray& bytes)
{
    return bytes.startsWith("bplist00");
}

} // namespace platform
