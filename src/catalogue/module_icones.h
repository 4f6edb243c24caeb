#pragma once

#include "platform/picture.h"

#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

namespace platform {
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

// The system's file icon at size × size points.
Picture IconeDeFichier(const QString& path, qint64 size, double pixelRatio = 1.0);

// How many threads render the scan's icons at once, the scan's own included:
// 1 renders each icon on the scan's thread. Defaults to one per processor.
void SetRenderThreads(int threads);
int RenderThreads();

// What a render thread hands back for one icon.
struct RenderedIcon {
    Picture picture;                                // the icon, when rendering gave one
    std::shared_ptr<platform::WorkspaceImage> image; // else the workspace image, for its own copy (none: no usable image)
    QString error;                                  // the rendering error, still to be logged
};

// A bundle's icon on its way: read and rendered on a render thread as soon
// as it is asked for, then handed over, on the main thread, by take().
class PendingIcon {
public:
    // `iconFile` is the icon file the bundle's Info.plist names, read by the
    // caller; none when it could not be told (the image is then found as
    // ChargerIconeOriginale finds it).
    PendingIcon(const QString& bundle, const std::optional<QString>& iconFile, qint64 size, double pixelRatio);
    // The icon, as ChargerIconeOriginale gives it: waits for the rendering
    // (doing it here when no thread has begun it), writes its log line, and
    // takes the fallbacks. Throws what the file icon throws.
    Picture take();

private:
    QString bundle_;
    qint64 size_;
    double pixelRatio_;
    QFuture<RenderedIcon> rendering_;
};

} // namespace ModuleIcones
