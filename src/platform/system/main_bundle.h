#pragma once

#include "platform/core/service.h"

#include <QString>

namespace platform {

// The running program's own bundle.
class MainBundle {
public:
    virtual ~MainBundle() = default;
    // The bundle's identifier; empty when the program runs from no bundle.
    // May raise MoxelError when the system cannot be asked.
    virtual QString identifier() = 0;
};

template <>
MainBundle& defaultImplementation<MainBundle>();

} // namespace platform
