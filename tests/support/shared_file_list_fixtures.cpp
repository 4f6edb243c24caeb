#include "support/shared_file_list_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>
#include <plist/plist.h>
#include <stdexcept>

ScopedHome::ScopedHome() : previous_(qgetenv("HOME"))
{
    qputenv("HOME", home_.path().toLocal8Bit());
}

ScopedHome::~ScopedHome()
{
    qputenv("HOME", previous_);
}

namespace {

void appendU32(QByteArray& bytes, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&le), 4);
}

void padTo4(QByteArray& bytes)
{
    while (bytes.size() % 4)
        bytes.append('\0');
}

// Bookmark data whose path array names the string records `strings`, each
// element giving the number of its record.
QByteArray bookmarkNaming(const QStringList& strings, const QList<int>& path)
{
    // Data area: first-TOC offset, the component strings, the path array, the TOC.
    QByteArray data(4, '\0');
    QList<quint32> stringOffsets;
    for (const QString& component : strings) {
        stringOffsets.append(quint32(data.size()));
        const QByteArray utf8 = component.toUtf8();
        appendU32(data, quint32(utf8.size()));
        appendU32(data, 0x0101);
        data.append(utf8);
        padTo4(data);
    }
    const quint32 arrayOffset = quint32(data.size());
    appendU32(data, quint32(4 * path.size()));
    appendU32(data, 0x0601);
    for (int string : path)
        appendU32(data, stringOffsets[string]);
    const quint32 tocOffset = quint32(data.size());
    appendU32(data, 20 + 12 - 8);
    appendU32(data, 0xFFFFFFFE);
    appendU32(data, 1);
    appendU32(data, 0);
    appendU32(data, 1);
    appendU32(data, 0x1004);
    appendU32(data, arrayOffset);
    appendU32(data, 0);
    const quint32 le = qToLittleEndian(tocOffset);
    std::memcpy(data.data(), &le, 4);

    QByteArray bookmark("book");
    appendU32(bookmark, quint32(48 + data.size()));
    appendU32(bookmark, 0x10040000);
    appendU32(bookmark, 48);
    bookmark.append(QByteArray(32, '\0'));
    return bookmark + data;
}

} // namespace

QByteArray MakeBookmark(const QStringList& pathComponents)
{
    QList<int> path;
    for (int i = 0; i < pathComponents.size(); ++i)
        path.append(i);
    return bookmarkNaming(pathComponents, path);
}

QByteArray MakeRepeatingBookmark(const QString& component, int times)
{
    return bookmarkNaming({component}, QList<int>(times, 0));
}

QByteArray MakeSharedFileListStore(const QList<QByteArray>& bookmarks)
{
    plist_t objects = plist_new_array();
    auto add = [&](plist_t node) {
        plist_array_append_item(objects, node);
        return uint64_t(plist_array_get_size(objects) - 1);
    };
    add(plist_new_string("$null"));
    plist_t rootDict = plist_new_dict();
    const uint64_t root = add(rootDict);
    const uint64_t dictClass = add(plist_new_dict());
    plist_dict_set_item(plist_array_get_item(objects, uint32_t(dictClass)), "$classname",
                        plist_new_string("NSDictionary"));
    const uint64_t itemsKey = add(plist_new_string("items"));
    const uint64_t bookmarkKey = add(plist_new_string("Bookmark"));

    plist_t itemUids = plist_new_array();
    for (const QByteArray& bookmark : bookmarks) {
        plist_t item = plist_new_dict();
        plist_t keys = plist_new_array();
        plist_t values = plist_new_array();
        if (!bookmark.isNull()) {
            plist_array_append_item(keys, plist_new_uid(bookmarkKey));
            plist_array_append_item(values, plist_new_uid(add(plist_new_data(bookmark.constData(), uint64_t(bookmark.size())))));
        }
        plist_dict_set_item(item, "NS.keys", keys);
        plist_dict_set_item(item, "NS.objects", values);
        plist_dict_set_item(item, "$class", plist_new_uid(dictClass));
        plist_array_append_item(itemUids, plist_new_uid(add(item)));
    }
    plist_t itemsArray = plist_new_dict();
    plist_dict_set_item(itemsArray, "NS.objects", itemUids);
    const uint64_t items = add(itemsArray);

    plist_t rootKeys = plist_new_array();
    plist_array_append_item(rootKeys, plist_new_uid(itemsKey));
    plist_t rootValues = plist_new_array();
    plist_array_append_item(rootValues, plist_new_uid(items));
    plist_dict_set_item(rootDict, "NS.keys", rootKeys);
    plist_dict_set_item(rootDict, "NS.objects", rootValues);
    plist_dict_set_item(rootDict, "$class", plist_new_uid(dictClass));

    plist_t archive = plist_new_dict();
    plist_dict_set_item(archive, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(archive, "$version", plist_new_uint(100000));
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(root));
    plist_dict_set_item(archive, "$top", top);
    plist_dict_set_item(archive, "$objects", objects);

    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(archive, &bytes, &length);
    QByteArray result(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    plist_free(archive);
    return result;
}

QString RecentApplicationsStorePath(const QString& home, const QString& extension)
{
    return home
           + QStringLiteral("/Library/Application Support/com.apple.sharedfilelist/"
                            "com.apple.LSSharedFileList.RecentApplications.")
           + extension;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test fixture " + path.toStdString());
}

QByteArray TestDataFile(const QString& relativePath)
{
    QFile file(QStringLiteral(MOXEL_TEST_DATA "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing shared data file " + relativePath.toStdString());
    return file.readAll();
}
