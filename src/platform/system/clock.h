#pragma once

#include "platform/core/service.h"

#include <QtGlobal>

namespace platform {

// The framework's microsecond counter (time since the system started).
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 microseconds() = 0;
};

template <>
Clock& defaultImplementation<Clock>();

} // namespace platform
