#pragma once

#include "platform/core/service.h"

#include <QString>

namespace platform {

// Whether a file is there and whether this program may read it.
class FileAccess {
public:
    virtual ~FileAccess() = default;
    virtual bool exists(const QString& path) = 0;
    virtual bool isReadable(const QString& path) = 0;
};

template <>
FileAccess& defaultImplementation<FileAccess>();

} // namespace platform
