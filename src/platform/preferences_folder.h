#pragma once

#include "platform/service.h"

#include <QString>

namespace platform {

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
