#pragma once

#include "platform/core/service.h"

#include <QString>

namespace platform {

// A preferences file holds kilobytes; past this it is no file of ours, and
// every reader of it takes it as unreadable rather than loading it whole.
constexpr qint64 kMaxPreferencesFileBytes = 8 * 1024 * 1024;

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
