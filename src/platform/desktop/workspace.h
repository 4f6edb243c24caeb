#pragma once

#include "platform/core/service.h"

#include <QString>

namespace platform {

// The desktop's workspace: opening files and applications.
class Workspace {
public:
    virtual ~Workspace() = default;
    // Opens an application bundle (or any other item) and brings it to the
    // front, as a double-click in the file manager would. False when nothing
    // could be started.
    virtual bool openWithActivation(const QString& path) = 0;
};

template <>
Workspace& defaultImplementation<Workspace>();

} // namespace platform
