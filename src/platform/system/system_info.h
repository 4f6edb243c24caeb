#pragma once

#include "platform/core/service.h"

namespace platform {

// Operating-system version tests.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    // True on macOS 10.14; with orNewer, also on any later system.
    virtual bool isMojave(bool orNewer) = 0;
};

template <>
SystemInfo& defaultImplementation<SystemInfo>();

} // namespace platform
