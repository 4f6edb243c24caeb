#pragma once

#include "platform/core/service.h"

#include <QString>

namespace platform {

// The system log: one line per call.
class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual void write(const QString& line) = 0;
};

template <>
SystemLog& defaultImplementation<SystemLog>();

} // namespace platform

// The program's one logging entry point.
inline void SystemLogWrite(const QString& line)
{
    platform::use<platform::SystemLog>().write(line);
}
