#pragma once

#include "platform/picture.h"

#include <QString>

namespace platform {
class WorkspaceImage;
}

// Turns application bundles into the pictures the launcher draws.
namespace ModuleIcones {

// The bundle's icon at size × size points: the workspace icon rendered at
// twice the size and scaled down, else the system's file icon. Only a failure
// of that last resort reaches the caller.
Picture ChargerIconeOriginale(const QString& bundle, qint64 size);

// Renders a workspace image into a size × size picture with its
// transparency; no picture when there is no image.
Picture NSImageToPictureHQ(platform::WorkspaceImage* image, qint64 size);

} // namespace ModuleIcones
