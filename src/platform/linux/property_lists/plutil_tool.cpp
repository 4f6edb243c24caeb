#include "platform/linux/core/bounded_file.h"
#include "platform/linux/property_lists/in_process_tools.h"
#include "platform/linux/property_lists/plist_file.h"
#include "platform/linux/property_lists/plist_xml.h"

namespace platform::linux_impl {

namespace {

// The longest XML printed: a deep list indents every line by its depth, so
// a value of a few kilobytes can print as gigabytes. Past this the value is
// refused rather than written.
constexpr qint64 kMaxXmlBytes = 1024 * 1024;

CommandResult usage()
{
    return {1, QStringLiteral("usage: plutil -extract keypath xml1 -o - file\n       plutil -lint file\n")};
}

// Follows a key path ("a.b.0": dictionary keys and array indices) as plutil does.
plist_t valueAtKeyPath(plist_t root, const QString& keyPath)
{
    plist_t node = root;
    for (const QString& component : keyPath.split(QLatin1Char('.'))) {
        if (!node)
            return nullptr;
        switch (plist_get_node_type(node)) {
        case PLIST_DICT:
            node = plist_dict_get_item(node, component.toUtf8().constData());
            break;
        case PLIST_ARRAY: {
            bool isIndex = false;
            const uint index = component.toUInt(&isIndex);
            node = isIndex && index < plist_array_get_size(node) ? plist_array_get_item(node, index) : nullptr;
            break;
        }
        default:
            return nullptr;
        }
    }
    return node;
}

CommandResult lint(const QString& path)
{
    const auto bytes = ReadBoundedFile(path);
    if (!bytes)
        return {1, path + QStringLiteral(": file does not exist or is not readable or is not a regular file\n")};
    if (!ParsePlistNode(*bytes))
        return {1, path + QStringLiteral(": Property List error: not a property list\n")};
    return {0, path + QStringLiteral(": OK\n")};
}

CommandResult extractAsXml(const QString& keyPath, const QString& path)
{
    const auto bytes = ReadBoundedFile(path);
    if (!bytes)
        return {1, path + QStringLiteral(": file does not exist or is not readable or is not a regular file\n")};
    return PlutilExtractAsXml(keyPath, path, *bytes);
}

} // namespace

CommandResult PlutilExtractAsXml(const QString& keyPath, const QString& path, const QByteArray& bytes)
{
    const PlistNode root = ParsePlistNode(bytes);
    if (!root)
        return {1, path + QStringLiteral(": Property List error: not a property list\n")};

    const plist_t value = valueAtKeyPath(root.get(), keyPath);
    if (!value)
        return {1, path + QStringLiteral(": Could not extract value, error: No value at that key path or invalid key path: ")
                       + keyPath + QLatin1Char('\n')};

    const PlistXml xml = PlistValueAsXml(value, kMaxXmlBytes);
    if (xml.tooLarge)
        return {1, path + QStringLiteral(": Could not extract value, error: the value cannot be written as XML\n")};
    if (!xml.text)
        return {1, path + QStringLiteral(": Could not extract value\n")};
    return {0, QString::fromUtf8(*xml.text)};
}

// "plutil -extract KEYPATH xml1 -o - FILE": the value at KEYPATH printed as a
// small XML property list; status 1 with a message when the file cannot be
// read or parsed, holds no such value, or the value cannot be written as
// XML within 1 MB.
// "plutil -lint FILE": "FILE: OK" and status 0 when the file parses as a
// property list; status 1 with a message otherwise.
CommandResult RunPlutilTool(const QStringList& arguments)
{
    if (arguments.size() == 2 && arguments[0] == QLatin1String("-lint"))
        return lint(arguments[1]);
    if (arguments.size() != 6 || arguments[0] != QLatin1String("-extract") || arguments[2] != QLatin1String("xml1")
        || arguments[3] != QLatin1String("-o") || arguments[4] != QLatin1String("-"))
        return usage();
    return extractAsXml(arguments[1], arguments[5]);
}

} // namespace platform::linux_impl
