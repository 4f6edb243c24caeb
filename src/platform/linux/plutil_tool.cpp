#include "platform/linux/bounded_file.h"
#include "platform/linux/in_process_tools.h"
#include "platform/linux/plist_file.h"

namespace platform::linux_impl {

namespace {

CommandResult usage()
{
    return {1, QStringLiteral("usage: plutil -extract keypath xml1 -o - file\n")};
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

    const PlistNode copy(plist_copy(value));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(copy.get(), &xml, &length);
    if (!xml)
        return {1, path + QStringLiteral(": Could not extract value\n")};
    QString output = QString::fromUtf8(xml, qsizetype(length));
    plist_to_xml_free(xml);
    return {0, output};
}

// "plutil -extract KEYPATH xml1 -o - FILE": the value at KEYPATH printed as a
// small XML property list; status 1 with a message when the file cannot be
// read or parsed or holds no such value.
CommandResult RunPlutilTool(const QStringList& arguments)
{
    if (arguments.size() != 6 || arguments[0] != QLatin1String("-extract") || arguments[2] != QLatin1String("xml1")
        || arguments[3] != QLatin1String("-o") || arguments[4] != QLatin1String("-"))
        return usage();
    return extractAsXml(arguments[1], arguments[5]);
}

} // namespace platform::linux_impl
