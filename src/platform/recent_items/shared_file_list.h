#pragma once

#include "platform/core/service.h"

#include <QtGlobal>

namespace platform {

// The system's shared file lists (the recently used applications, among
// others), reached through calls shaped like the LaunchServices and Core
// Foundation ones: every object that a create or copy call returns is owned by
// the caller and must be released; items taken from a snapshot are borrowed.
class SharedFileList {
public:
    // An object of this layer (a string, a list, a snapshot, an item or a URL);
    // nullptr stands for none.
    using Ref = const void*;

    virtual ~SharedFileList() = default;

    // A string made from NUL-terminated UTF-8 text.
    virtual Ref createString(const char* utf8) = 0;
    // The shared file list of the kind that the string names.
    virtual Ref createList(Ref kind) = 0;
    // The list's items as they are now, in the list's order.
    virtual Ref copySnapshot(Ref list) = 0;
    virtual qint64 arrayCount(Ref array) = 0;
    // Borrowed: not to be released.
    virtual Ref arrayItem(Ref array, qint64 index) = 0;
    // The item's location, resolved now; none when it cannot be resolved.
    virtual Ref copyResolvedUrl(Ref item, quint32 flags) = 0;
    // The URL's POSIX file-system path as a string.
    virtual Ref copyFileSystemPath(Ref url) = 0;
    // The string's UTF-8 text when the string can hand it out directly,
    // without conversion; nullptr otherwise. Valid while the string lives.
    virtual const char* utf8Pointer(Ref string) = 0;
    // Converts the string to NUL-terminated UTF-8 into the buffer; false when
    // it does not fit in `size` bytes or cannot be converted.
    virtual bool getUtf8(Ref string, char* buffer, qint64 size) = 0;
    virtual void release(Ref object) = 0;
};

// The kind of the list of recently used applications.
inline constexpr const char kRecentApplicationsListKind[] = "com.apple.LSSharedFileList.RecentApplications";

template <>
SharedFileList& defaultImplementation<SharedFileList>();

} // namespace platform
