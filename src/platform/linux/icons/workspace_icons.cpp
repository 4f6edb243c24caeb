#include "platform/icons/workspace_icons.h"

#include "platform/core/bounded_read.h"
#include "platform/core/errors.h"
#include "platform/linux/core/bounded_file.h"
#include "platform/linux/icons/icns_workspace_image.h"
#include "platform/linux/property_lists/bundle_declarations.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QPainterPath>
#include <QSet>

#include <mutex>

#include <sys/stat.h>

namespace platform {
namespace {

// Icons are read a chunk header and a picture at a time: no read-ahead.
constexpr QIODevice::OpenMode kPartialReads = QIODevice::ReadOnly | QIODevice::Unbuffered;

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

// Reads parts of an open icon file.
linux_impl::IcnsReader readerOver(QFile& file)
{
    return [&file](qsizetype offset, qsizetype length) -> std::optional<QByteArray> {
        if (!file.seek(offset))
            return std::nullopt;
        QByteArray bytes = file.read(length);
        if (bytes.size() != length)
            return std::nullopt;
        return bytes;
    };
}

// Reads parts of the icon file at `path`, opening it for each read, so that
// no image holds a file open while it waits to be drawn.
linux_impl::IcnsReader readerOf(const QString& path)
{
    return [path](qsizetype offset, qsizetype length) -> std::optional<QByteArray> {
        QFile file;
        if (OpenRegularFile(file, path, kPartialReads) != 0)
            return std::nullopt;
        return readerOver(file)(offset, length);
    };
}

// Names one version of an icon file: its path, and what changes when it is
// replaced or rewritten.
QString versionOf(const QString& path, const QFile& file)
{
    struct stat status {};
    if (::fstat(file.handle(), &status) != 0)
        return QString();
    return QStringLiteral("%1\n%2:%3:%4:%5.%6")
        .arg(path)
        .arg(quint64(status.st_dev))
        .arg(quint64(status.st_ino))
        .arg(qint64(status.st_size))
        .arg(qint64(status.st_mtim.tv_sec))
        .arg(qint64(status.st_mtim.tv_nsec));
}

// The icon files whose render found no picture that decodes, by version and
// size: the file icon then shows the generic picture without reading and
// decoding each of them again, on the main thread.
class IconsWithoutPicture {
public:
    void add(const QString& version, int pixels)
    {
        const std::lock_guard lock(mutex_);
        known_.insert(key(version, pixels));
    }
    bool contains(const QString& version, int pixels)
    {
        const std::lock_guard lock(mutex_);
        return known_.contains(key(version, pixels));
    }

private:
    static QString key(const QString& version, int pixels) { return version + QLatin1Char('@') + QString::number(pixels); }

    std::mutex mutex_;
    QSet<QString> known_;
};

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
        // Only the table of chunks is read here; each picture when it is drawn.
        QFile file;
        if (OpenRegularFile(file, iconPath, kPartialReads) != 0 || file.size() > linux_impl::kMaxBundleFileBytes)
            return nullptr;
        auto entries = linux_impl::ReadIcnsEntries(readerOver(file), file.size());
        if (entries.empty())
            return nullptr;
        const QString version = versionOf(iconPath, file);
        auto noPicture = [this, version](int pixels) {
            if (!version.isEmpty())
                withoutPicture_.add(version, pixels);
        };
        return std::make_unique<linux_impl::IcnsWorkspaceImage>(readerOf(iconPath), std::move(entries), noPicture);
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
            const QString iconFile =
                linux_impl::ParseBundleDeclarations(linux_impl::ReadBundleInfoPlist(path)).iconFile;
            if (knownWithoutPicture(bundleIconPath(path, iconFile), int(width)))
                return nullptr;
            const std::unique_ptr<WorkspaceImage> image = iconForBundle(path, iconFile);
            if (!image || !image->isValid())
                return nullptr;
            QImage picture = image->render(int(width));
            return picture.isNull() ? nullptr : makePicture(std::move(picture));
        } catch (const MoxelError&) {
            return nullptr;
        }
    }

    // Whether a render of the icon file, as it is now, already found no
    // picture at `width`.
    bool knownWithoutPicture(const QString& iconPath, int width)
    {
        if (iconPath.isEmpty())
            return false;
        QFile file;
        return OpenRegularFile(file, iconPath, kPartialReads) == 0 && withoutPicture_.contains(versionOf(iconPath, file), width);
    }

    IconsWithoutPicture withoutPicture_;
};

} // namespace

template <>
WorkspaceIcons& defaultImplementation<WorkspaceIcons>()
{
    static LinuxWorkspaceIcons icons;
    return icons;
}

} // namespace platform
