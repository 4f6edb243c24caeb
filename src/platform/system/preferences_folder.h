#pragma once

#include "platform/core/service.h"

#include <QString>

namespace platform {

// A preferences file holds kilobytes; past this it is no file of ours, and
// every reader of it takes it as unreadable rather than loading it whole.
// The one bound of the file, the same for reading it, parsing it and writing
// it: a save that would make a larger file is refused.
constexpr qint64 kMaxPreferencesFileBytes = 8 * 1024 * 1024;
// ...and at most this many elements (one per 32 bytes of the bound): every
// element the writers make takes more, a hidden path's line at least 40
// bytes, so a file they write within the bound is within this too. A file
// of 8 MB of the shortest elements would cost the parser hundreds of
// megabytes.
constexpr qint64 kMaxPreferencesElements = kMaxPreferencesFileBytes / 32;

// The user's Preferences folder, where the program keeps its preferences file.
class PreferencesFolder {
public:
    virtual ~PreferencesFolder() = default;
    // The folder's absolute path, made first when it is missing. Raises
    // IOError when it is missing and cannot be made.
    virtual QString path() = 0;
};

template <>
PreferencesFolder& defaultImplementation<PreferencesFolder>();

} // namespace platform
