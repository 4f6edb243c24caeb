#include "platform/linux/recent_items/linux_shared_file_list.h"

#include "platform/linux/recent_items/bookmark_reader.h"
#include "platform/linux/recent_items/shared_file_list_store.h"
#include "platform/system/home_folder.h"

#include <QFileInfo>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::linux_impl {

struct LinuxSharedFileList::Object {
    virtual ~Object() = default;
};

namespace {

struct StringObject : LinuxSharedFileList::Object {
    explicit StringObject(QByteArray text) : utf8(std::move(text)) {}
    QByteArray utf8;
};

struct ListObject : LinuxSharedFileList::Object {
    explicit ListObject(QString base) : storeBase(std::move(base)) {}
    QString storeBase;
};

struct ItemObject : LinuxSharedFileList::Object {
    explicit ItemObject(QByteArray data) : bookmark(std::move(data)) {}
    QByteArray bookmark;
};

struct ArrayObject : LinuxSharedFileList::Object {
    std::vector<std::unique_ptr<ItemObject>> items;
};

struct UrlObject : LinuxSharedFileList::Object {
    explicit UrlObject(QString filePath) : path(std::move(filePath)) {}
    QString path;
};

bool isValidUtf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

bool isAscii(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

// A kind names a store file in the lists' folder, never a path elsewhere.
bool isPlainName(const QString& kind)
{
    return !kind.isEmpty() && !kind.startsWith(QLatin1Char('.')) && !kind.contains(QLatin1Char('/'));
}

// Empty when the account has no home folder.
QString storeFolder()
{
    return InHomeFolder(QStringLiteral("Library/Application Support/com.apple.sharedfilelist/"));
}

} // namespace

LinuxSharedFileList::~LinuxSharedFileList()
{
    for (Ref ref : owned_)
        delete static_cast<const Object*>(ref);
}

SharedFileList::Ref LinuxSharedFileList::adopt(Object* object)
{
    owned_.insert(object);
    known_.insert(object);
    if (const auto* array = dynamic_cast<const ArrayObject*>(object)) {
        for (const auto& item : array->items)
            known_.insert(item.get());
    }
    return object;
}

template <class T>
const T* LinuxSharedFileList::as(Ref ref) const
{
    if (!ref || !known_.count(ref))
        return nullptr;
    return dynamic_cast<const T*>(static_cast<const Object*>(ref));
}

SharedFileList::Ref LinuxSharedFileList::createString(const char* utf8)
{
    if (!utf8)
        return nullptr;
    QByteArray text(utf8);
    if (!isValidUtf8(text))
        return nullptr;
    return adopt(new StringObject(std::move(text)));
}

SharedFileList::Ref LinuxSharedFileList::createList(Ref kind)
{
    const auto* name = as<StringObject>(kind);
    const QString folder = storeFolder();
    if (!name || !isPlainName(QString::fromUtf8(name->utf8)) || folder.isEmpty())
        return nullptr;
    return adopt(new ListObject(folder + QString::fromUtf8(name->utf8)));
}

SharedFileList::Ref LinuxSharedFileList::copySnapshot(Ref list)
{
    const auto* source = as<ListObject>(list);
    if (!source)
        return nullptr;
    QString store = source->storeBase + QStringLiteral(".sfl3");
    if (!QFileInfo::exists(store))
        store = source->storeBase + QStringLiteral(".sfl2");
    auto snapshot = std::make_unique<ArrayObject>();
    // A list that was never written is an empty list; a store that cannot be
    // read gives no snapshot.
    if (QFileInfo::exists(store)) {
        const auto bookmarks = ReadSharedFileListStore(store);
        if (!bookmarks)
            return nullptr;
        for (const QByteArray& bookmark : *bookmarks)
            snapshot->items.push_back(std::make_unique<ItemObject>(bookmark));
    }
    return adopt(snapshot.release());
}

qint64 LinuxSharedFileList::arrayCount(Ref array)
{
    const auto* snapshot = as<ArrayObject>(array);
    return snapshot ? qint64(snapshot->items.size()) : 0;
}

SharedFileList::Ref LinuxSharedFileList::arrayItem(Ref array, qint64 index)
{
    const auto* snapshot = as<ArrayObject>(array);
    if (!snapshot || index < 0 || index >= qint64(snapshot->items.size()))
        return nullptr;
    return snapshot->items[std::size_t(index)].get();
}

SharedFileList::Ref LinuxSharedFileList::copyResolvedUrl(Ref item, quint32)
{
    const auto* entry = as<ItemObject>(item);
    if (!entry)
        return nullptr;
    const auto path = ReadBookmarkPath(entry->bookmark);
    return path ? adopt(new UrlObject(*path)) : nullptr;
}

SharedFileList::Ref LinuxSharedFileList::copyFileSystemPath(Ref url)
{
    const auto* location = as<UrlObject>(url);
    if (!location || location->path.isEmpty())
        return nullptr;
    return adopt(new StringObject(location->path.toUtf8()));
}

const char* LinuxSharedFileList::utf8Pointer(Ref string)
{
    // Like Core Foundation, only a string kept in a single-byte form hands out
    // its text directly; any other goes through the conversion.
    const auto* text = as<StringObject>(string);
    return text && isAscii(text->utf8) ? text->utf8.constData() : nullptr;
}

bool LinuxSharedFileList::getUtf8(Ref string, char* buffer, qint64 size)
{
    const auto* text = as<StringObject>(string);
    if (!text || !buffer || size <= 0 || qint64(text->utf8.size()) + 1 > size)
        return false;
    std::memcpy(buffer, text->utf8.constData(), std::size_t(text->utf8.size()));
    buffer[text->utf8.size()] = '\0';
    return true;
}

void LinuxSharedFileList::release(Ref object)
{
    if (!owned_.erase(object))
        return;
    known_.erase(object);
    const auto* owned = static_cast<const Object*>(object);
    if (const auto* array = dynamic_cast<const ArrayObject*>(owned)) {
        for (const auto& item : array->items)
            known_.erase(item.get());
    }
    delete owned;
}

} // namespace platform::linux_impl

namespace platform {

template <>
SharedFileList& defaultImplementation<SharedFileList>()
{
    static linux_impl::LinuxSharedFileList lists;
    return lists;
}

} // namespace platform
