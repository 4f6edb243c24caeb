#include "platform/workspace_icons.h"

#include "platform/errors.h"
#include "platform/linux/bounded_file.h"
#include "platform/linux/bundle_declarations.h"
#include "platform/linux/icns_workspace_image.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QPainterPath>

namespace platform {
namespace {

// The icon file a bundle names (CFBundleIconFile) inside its Resources
// folder; empty when it names none or names a path outside that folder.
QString bundleIconPath(const QString& bundlePath, QString name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".icns");
    return bundlePath + QStringLiteral("/Contents/Resources/") + name;
}

// A generic application icon: a rounded tile holding a window.
QImage drawGenericApplicationIcon(int side)
{
    QImage icon(side, side, QImage::Format_ARGB32_Premultiplied);
    if (icon.isNull())
        return icon;
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = side;
    const QRectF tile(s * 0.08, s * 0.08, s * 0.84, s * 0.84);
    QLinearGradient shade(tile.topLeft(), tile.bottomLeft());
    shade.setColorAt(0, QColor(120, 134, 156));
    shade.setColorAt(1, QColor(72, 84, 104));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawRoundedRect(tile, s * 0.18, s * 0.18);
    const QRectF window(s * 0.24, s * 0.28, s * 0.52, s * 0.42);
    painter.setBrush(QColor(245, 247, 250));
    painter.drawRoundedRect(window, s * 0.04, s * 0.04);
    painter.setBrush(QColor(196, 204, 216));
    painter.drawRect(QRectF(window.left(), window.top() + s * 0.02, window.width(), s * 0.08));
    return icon;
}

class LinuxWorkspaceIcons final : public WorkspaceIcons {
public:
    std::unique_ptr<WorkspaceImage> iconForFile(const QString& path) override
    {
        return iconForBundle(path, linux_impl::ParseBundleDeclarations(linux_impl::ReadBundleInfoPlist(path)).iconFile);
    }

    std::unique_ptr<WorkspaceImage> iconForBundle(const QString& path, const QString& iconFile) override
    {
        const QString iconPath = bundleIconPath(path, iconFile);
        if (iconPath.isEmpty())
            return nullptr;
        auto icns = linux_impl::ReadBoundedFile(iconPath);
        if (!icns)
            return nullptr;
        auto entries = linux_impl::ReadIcnsEntries(*icns);
        if (entries.empty())
            return nullptr;
        return std::make_unique<linux_impl::IcnsWorkspaceImage>(std::move(*icns), std::move(entries));
    }

    Picture fileIcon(const QString& path, qint64 width) override
    {
        if (width < 1 || width > std::numeric_limits<int>::max())
            return nullptr;
        // What a file manager shows: the bundle's own icon, else the generic one.
        if (Picture own = ownIcon(path, width))
            return own;
        QImage icon = drawGenericApplicationIcon(int(width));
        return icon.isNull() ? nullptr : makePicture(std::move(icon));
    }

private:
    // The bundle's icon at `width`, drawn from the picture the workspace icon
    // chooses for that size; none when it has no icon that decodes.
    Picture ownIcon(const QString& path, qint64 width)
    {
        try {
            const std::unique_ptr<WorkspaceImage> image = iconForFile(path);
            if (!image || !image->isValid())
                return nullptr;
            QImage picture = image->render(int(width));
            return picture.isNull() ? nullptr : makePicture(std::move(picture));
        } catch (const MoxelError&) {
            return nullptr;
        }
    }
};

} // namespace

template <>
WorkspaceIcons& defaultImplementation<WorkspaceIcons>()
{
    static LinuxWorkspaceIcons icons;
    return icons;
}

} // namespace platform
