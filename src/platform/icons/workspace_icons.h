#pragma once

#include "platform/core/picture.h"
#include "platform/core/service.h"

#include <QPainter>
#include <QRectF>
#include <QString>
#include <memory>

namespace platform {

// An image as the workspace hands it out: one picture held in several
// representations (pixel sizes), with a size in points. Drawing picks the
// representation that suits the size drawn.
class WorkspaceImage {
public:
    virtual ~WorkspaceImage() = default;
    // Whether the image can be drawn at all.
    virtual bool isValid() const = 0;
    // Largest pixel width and height among the representations (0: none has pixels).
    virtual qint64 maximumPixelWidth() const = 0;
    virtual qint64 maximumPixelHeight() const = 0;
    // Size in points.
    virtual double width() const = 0;
    virtual double height() const = 0;
    virtual void setSize(double width, double height) = 0;
    // Draws the part `source` (in points) of the image into `destination`
    // with the given compositing mode and opacity. Throws MoxelError when no
    // representation can be decoded.
    virtual void drawInRect(QPainter& painter, const QRectF& destination, const QRectF& source,
                            QPainter::CompositionMode operation, double fraction) = 0;
    // The image at its size in points, transparency kept; no picture when
    // that size is empty. Throws MoxelError when no representation can be decoded.
    virtual Picture copyPictureWithMask() = 0;
    // The whole image as a pixels × pixels picture with its transparency,
    // scaled once from the representation that suits that size; a null
    // image when no such picture can be made. Touches nothing but this
    // image, so it may run on any thread. Throws MoxelError when no
    // representation can be decoded. An image that can only be drawn renders
    // by drawing itself.
    virtual QImage render(int pixels)
    {
        QImage picture(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        if (picture.isNull())
            return picture;
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        drawInRect(painter, QRectF(0, 0, pixels, pixels), QRectF(0, 0, width(), height()),
                   QPainter::CompositionMode_SourceOver, 1.0);
        return picture;
    }
};

// Icons of files as the workspace shows them.
class WorkspaceIcons {
public:
    virtual ~WorkspaceIcons() = default;
    // The icon the file manager shows for a file; none when there is no usable one.
    virtual std::unique_ptr<WorkspaceImage> iconForFile(const QString& path) = 0;
    // The same for an application bundle whose Info.plist has been read
    // already and names `iconFile` (CFBundleIconFile, empty when it names
    // none). Reads only the icon's own file, so it may run on any thread.
    virtual std::unique_ptr<WorkspaceImage> iconForBundle(const QString& bundlePath, const QString& iconFile)
    {
        Q_UNUSED(iconFile);
        return iconForFile(bundlePath);
    }
    // The file's icon as a file manager shows it, at the given width in
    // pixels: a bundle's own icon, else a generic one; no picture for a width
    // under 1.
    virtual Picture fileIcon(const QString& path, qint64 width) = 0;
};

template <>
WorkspaceIcons& defaultImplementation<WorkspaceIcons>();

} // namespace platform
