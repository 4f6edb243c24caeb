#pragma once

#include "platform/recent_items/shared_file_list.h"

#include <QString>
#include <unordered_set>

namespace platform::linux_impl {

// The shared file lists that macOS keeps under the home folder, read from
// their stores: `Library/Application Support/com.apple.sharedfilelist/<kind>`
// with `.sfl3`, or `.sfl2` when there is no `.sfl3`. An item resolves to the
// path that its bookmark holds.
class LinuxSharedFileList final : public SharedFileList {
public:
    LinuxSharedFileList() = default;
    ~LinuxSharedFileList() override;
    LinuxSharedFileList(const LinuxSharedFileList&) = delete;
    LinuxSharedFileList& operator=(const LinuxSharedFileList&) = delete;

    Ref createString(const char* utf8) override;
    Ref createList(Ref kind) override;
    Ref copySnapshot(Ref list) override;
    qint64 arrayCount(Ref array) override;
    Ref arrayItem(Ref array, qint64 index) override;
    Ref copyResolvedUrl(Ref item, quint32 flags) override;
    Ref copyFileSystemPath(Ref url) override;
    const char* utf8Pointer(Ref string) override;
    bool getUtf8(Ref string, char* buffer, qint64 size) override;
    void release(Ref object) override;

    // Objects handed out and not yet released.
    std::size_t ownedObjectCount() const { return owned_.size(); }

    struct Object;

private:
    Ref adopt(Object* object);
    template <class T>
    const T* as(Ref ref) const;

    std::unordered_set<Ref> owned_;
    // Every object alive: the owned ones and the items of live snapshots.
    std::unordered_set<Ref> known_;
};

} // namespace platform::linux_impl
