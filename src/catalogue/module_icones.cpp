#include "catalogue/module_icones.h"

#include "platform/system_log.h"
#include "platform/workspace_icons.h"

#include <QPainter>

#include <limits>

namespace ModuleIcones {

namespace {

QImage transparentImage(qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0 || width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max())
        return QImage();
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull())
        image.fill(Qt::transparent);
    return image;
}

} // namespace

Picture ChargerIconeOriginale(const QString& bundle, qint64 size)
{
    platform::WorkspaceIcons& workspace = platform::use<platform::WorkspaceIcons>();
    try {
        const std::unique_ptr<platform::WorkspaceImage> image = workspace.iconForFile(bundle);
        if (image && image->isValid())
            return NSImageToPictureHQ(image.get(), size);
    } catch (const std::exception&) {
        // Any failure on the workspace path ends in the file icon, silently.
    }
    return workspace.fileIcon(bundle, size);
}

Picture NSImageToPictureHQ(platform::WorkspaceImage* image, qint64 size)
{
    if (!image)
        return nullptr;
    try {
        const qint64 doubled = qint64(double(size) * 2.0);
        if (image->maximumPixelWidth() > 0 && image->maximumPixelHeight() > 0)
            image->setSize(doubled, doubled);

        // Drawn at twice the size off-screen, so the final scale-down smooths the edges.
        QImage offscreen = transparentImage(doubled, doubled);
        QPainter context;
        if (!offscreen.isNull() && context.begin(&offscreen)) {
            image->drawInRect(context, QRectF(0, 0, doubled, doubled), QRectF(0, 0, image->width(), image->height()),
                              QPainter::CompositionMode_SourceOver, 1.0);
            context.end();
            const QImage copy = offscreen;
            if (!copy.isNull()) {
                if (copy.width() == size)
                    return makePicture(copy);
                QImage picture = transparentImage(size, size);
                QPainter scaled(&picture);
                scaled.setRenderHint(QPainter::SmoothPixmapTransform);
                scaled.drawImage(QRectF(0, 0, size, size), copy, QRectF(0, 0, copy.width(), copy.height()));
                scaled.end();
                return makePicture(std::move(picture));
            }
        }
    } catch (const std::exception& error) {
        SystemLogWrite(QStringLiteral("Erreur: ") + QString::fromUtf8(error.what()));
    }
    return image->copyPictureWithMask();
}

} // namespace ModuleIcones
