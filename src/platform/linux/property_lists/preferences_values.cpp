#include "platform/property_lists/preferences_values.h"

#include "platform/linux/property_lists/defaults_description.h"
#include "platform/linux/property_lists/plist_file.h"
#include "platform/linux/property_lists/plist_xml.h"
#include "platform/system/preferences_folder.h"

namespace platform {

namespace {

using namespace linux_impl;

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
    case PLIST_BOOLEAN:
        stored.kind = StoredValue::Kind::Boolean;
        stored.boolean = PlistNodeToVariant(node).toBool();
        break;
    case PLIST_UINT:
        stored.kind = StoredValue::Kind::Integer;
        stored.integer = PlistNodeToVariant(node).toLongLong();
        break;
    case PLIST_REAL:
        stored.kind = StoredValue::Kind::Real;
        stored.real = PlistNodeToVariant(node).toDouble();
        break;
    case PLIST_STRING:
        // Not through the variant: the bytes are kept as stored, UTF-8 or not.
        stored.kind = StoredValue::Kind::String;
        stored.bytes = PlistStringBytes(node).toByteArray();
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
            strings.append(PlistStringBytes(item).toByteArray());
    }
    found.strings = std::move(strings);
    return found;
}

bool IsBinaryPropertyList(const QByteArray& bytes)
{
    return bytes.startsWith("bplist00");
}

} // namespace platform
