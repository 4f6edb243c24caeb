#pragma once

#include "platform/core/service.h"

#include <QString>

namespace platform {

// A preferences file holds kilobytes; past this it is no file of ours, and
// every reader of it takes it as unreadable rather than loading it whole.
// The one bound of the file, the same for reading it, parsing it and writing
// it: a save that would make a larger file is refused.
constexpr qint64 kMaxPreferencesFileBytes = 8 * 1024 * 1024;
// ...and at most this many elements, one per 64 bytes of the bound: a hidden
// path's line of 64 bytes holds a path of 42 characters, and most real ones
// run longer. Each element costs the parser some 250 bytes: 8 MB of the
// shortest elements, four times as many, would cost it over 60 MB.
constexpr qint64 kMaxPreferencesElements = kMaxPreferencesFileBytes / 64;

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
