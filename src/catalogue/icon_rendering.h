#pragma once

#include "platform/core/picture.h"

#include <QString>
#include <memory>
#include <optional>

namespace platform {
class WorkspaceIcons;
class WorkspaceImage;
}

// Turns application bundles into the pictures the launcher draws. Each icon
// is kept at its size in points times the screen's pixel ratio, with that
// ratio set, so that it is drawn sharp on any screen.
namespace ModuleIcones {

// The bundle's icon at size × size points: the workspace icon scaled once
// from its best picture, else the system's file icon. Only a failure of that
// last resort reaches the caller.
Picture ChargerIconeOriginale(const QString& bundle, qint64 size, double pixelRatio = 1.0);

// Renders a workspace image into a size × size picture with its
// transparency; no picture when there is no image.
Picture NSImageToPictureHQ(platform::WorkspaceImage* image, qint64 size, double pixelRatio = 1.0);

// The file's icon as a file manager shows it, at size × size points.
Picture IconeDeFichier(const QString& path, qint64 size, double pixelRatio = 1.0);

// What rendering a bundle's icon gave, before anything is logged.
struct RenderedIcon {
    Picture picture;                                 // the icon, when rendering gave one
    std::shared_ptr<platform::WorkspaceImage> image; // else the workspace image, for its own copy (none: no usable image)
    std::optional<QString> error;                    // the rendering error, still to be logged
};

// ChargerIconeOriginale in two halves, for a bundle whose Info.plist names
// `iconFile` (none when it could not be told: the icon is then found as
// ChargerIconeOriginale finds it). The first reads the icon's file and
// renders it, touching nothing else, so that it may run on any thread.
RenderedIcon RenderIcon(platform::WorkspaceIcons& workspace, const QString& bundle,
                        const std::optional<QString>& iconFile, qint64 size, double pixelRatio);
// The second, on the main thread, logs the rendering's error and takes the
// fallbacks. Throws what the file icon throws.
Picture FinishIcon(const RenderedIcon& rendered, const QString& bundle, qint64 size, double pixelRatio);

} // namespace ModuleIcones
