#include "catalogue/icon_rendering.h"

#include "platform/icons/workspace_icons.h"
#include "platform/system/system_log.h"

#include <cmath>
#include <limits>

namespace ModuleIcones {

namespace {

// Pixels along a side of `size` points on a screen of that pixel ratio; 0
// when no picture can be that large.
qint64 pixelsFor(qint64 size, double pixelRatio)
{
    if (!(pixelRatio > 0) || !std::isfinite(pixelRatio))
        pixelRatio = 1.0;
    const double pixels = std::round(double(size) * pixelRatio);
    return pixels >= 1 && pixels <= std::numeric_limits<int>::max() ? qint64(pixels) : 0;
}

// A picture of `pixels` covering `size` points.
Picture withPixelRatio(QImage picture, qint64 pixels, qint64 size)
{
    if (pixels != size)
        picture.setDevicePixelRatio(double(pixels) / double(size));
    return makePicture(std::move(picture));
}

// The rendering itself, nothing logged: any thread.
RenderedIcon renderImage(platform::WorkspaceImage& image, qint64 size, double pixelRatio)
{
    try {
        // The image's size in points, twice the icon's, shapes only its own
        // copy, the fallback.
        const qint64 doubled = qint64(double(size) * 2.0);
        if (image.maximumPixelWidth() > 0 && image.maximumPixelHeight() > 0)
            image.setSize(doubled, doubled);
        const qint64 pixels = pixelsFor(size, pixelRatio);
        if (pixels == 0)
            return {};
        QImage picture = image.render(int(pixels));
        if (picture.isNull())
            return {};
        return {withPixelRatio(std::move(picture), pixels, size), nullptr, std::nullopt};
    } catch (const std::exception& error) {
        return {nullptr, nullptr, QString::fromUtf8(error.what())};
    }
}

// On the main thread: the rendering's error logged, and the image's own copy
// when it gave no picture.
Picture finishRender(platform::WorkspaceImage& image, const RenderedIcon& rendered)
{
    if (rendered.picture)
        return rendered.picture;
    if (rendered.error)
        SystemLogWrite(QStringLiteral("Erreur: ") + *rendered.error);
    return image.copyPictureWithMask();
}

} // namespace

Picture ChargerIconeOriginale(const QString& bundle, qint64 size, double pixelRatio)
{
    return FinishIcon(RenderIcon(platform::use<platform::WorkspaceIcons>(), bundle, std::nullopt, size, pixelRatio),
                      bundle, size, pixelRatio);
}

RenderedIcon RenderIcon(platform::WorkspaceIcons& workspace, const QString& bundle,
                        const std::optional<QString>& iconFile, qint64 size, double pixelRatio)
{
    try {
        std::shared_ptr<platform::WorkspaceImage> image =
            iconFile ? workspace.iconForBundle(bundle, *iconFile) : workspace.iconForFile(bundle);
        if (!image || !image->isValid())
            return {};
        RenderedIcon rendered = renderImage(*image, size, pixelRatio);
        if (!rendered.picture)
            rendered.image = std::move(image);
        return rendered;
    } catch (const std::exception&) {
        return {}; // any failure on the workspace path ends in the file icon, silently
    }
}

Picture FinishIcon(const RenderedIcon& rendered, const QString& bundle, qint64 size, double pixelRatio)
{
    if (rendered.picture)
        return rendered.picture;
    if (rendered.image) {
        try {
            return finishRender(*rendered.image, rendered);
        } catch (const std::exception&) {
            // the image's own copy failing too ends in the file icon
        }
    }
    return IconeDeFichier(bundle, size, pixelRatio);
}

Picture NSImageToPictureHQ(platform::WorkspaceImage* image, qint64 size, double pixelRatio)
{
    if (!image)
        return nullptr;
    return finishRender(*image, renderImage(*image, size, pixelRatio));
}

Picture IconeDeFichier(const QString& path, qint64 size, double pixelRatio)
{
    const qint64 pixels = pixelsFor(size, pixelRatio);
    const Picture icon = platform::use<platform::WorkspaceIcons>().fileIcon(path, pixels > 0 ? pixels : size);
    if (!icon || pixels == 0 || pixels == size)
        return icon;
    return withPixelRatio(*icon, pixels, size);
}

} // namespace ModuleIcones
