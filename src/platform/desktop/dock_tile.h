#pragma once

#include "platform/core/service.h"

#include <QString>

namespace platform {

// The program's tile in the dock or task manager.
class DockTile {
public:
    virtual ~DockTile() = default;
    // Shows the label as a badge on the tile; nothing reads it back.
    virtual void setBadgeLabel(const QString& label) = 0;
};

template <>
DockTile& defaultImplementation<DockTile>();

} // namespace platform
