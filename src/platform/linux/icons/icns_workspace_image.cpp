#include "platform/linux/icons/icns_workspace_image.h"

#include "platform/core/errors.h"

#include <cmath>
#include <limits>

namespace platform::linux_impl {

namespace {

// A hostile file may hold a dozen pictures that each fail only once decoded
// (a PNG cut short at its end): after this many failed decodes the icon is
// taken as having none, so that its cost stays that of a few pictures.
constexpr int kMaxFailedPictures = 2;

// All one render or draw of an icon may read of its file, every picture
// and mask included. Counted per call, not over the image's life: a picture
// drawn again is read again.
constexpr qint64 kMaxBytesPerIcon = 16 * 1024 * 1024;

} // namespace

IcnsWorkspaceImage::IcnsWorkspaceImage(IcnsReader read, std::vector<IcnsEntry> entries, NoPictureNotice noPicture)
    : read_(std::move(read)), entries_(std::move(entries)), noPicture_(std::move(noPicture))
{
}

IcnsWorkspaceImage::IcnsWorkspaceImage(const QByteArray& icns, std::vector<IcnsEntry> entries)
    : IcnsWorkspaceImage(IcnsReaderOf(icns), std::move(entries))
{
}

qint64 IcnsWorkspaceImage::maximumPixelWidth() const
{
    const IcnsEntry* largest = BestIcnsEntry(entries_, std::numeric_limits<int>::max());
    return largest ? largest->pixels : 0;
}

void IcnsWorkspaceImage::setSize(double width, double height)
{
    width_ = width;
    height_ = height;
}

QImage IcnsWorkspaceImage::representationFor(int pixels, bool keep)
{
    qint64 bytesRead = 0;
    const IcnsReader read = [this, &bytesRead](qsizetype offset, qsizetype length) -> std::optional<QByteArray> {
        if (length < 0 || length > kMaxBytesPerIcon - bytesRead)
            return std::nullopt;
        bytesRead += length;
        return read_(offset, length);
    };
    std::vector<IcnsEntry> candidates = entries_;
    while (const IcnsEntry* entry = BestIcnsEntry(candidates, pixels)) {
        const auto found = decoded_.find(entry->offset);
        if (found == decoded_.end() && failures_ >= kMaxFailedPictures)
            break;
        qint64 decodedPixels = 0;
        const QImage picture =
            found != decoded_.end() ? found->second : DecodeIcnsEntry(read, *entry, keep ? 0 : pixels, &decodedPixels);
        if (found == decoded_.end() && (keep || picture.isNull()))
            decoded_.emplace(entry->offset, picture);
        // Only a decode that failed cost much: one refused from its header did not.
        if (picture.isNull() && decodedPixels > 0)
            ++failures_;
        if (!picture.isNull())
            return picture;
        candidates.erase(candidates.begin() + (entry - candidates.data()));
    }
    throw IOError(QStringLiteral("aucune image lisible dans l'icône"));
}

void IcnsWorkspaceImage::drawInRect(QPainter& painter, const QRectF& destination, const QRectF& source,
                                    QPainter::CompositionMode operation, double fraction)
{
    if (width_ <= 0 || height_ <= 0 || destination.isEmpty())
        return;
    const QRectF onDevice = painter.deviceTransform().mapRect(destination);
    const QImage picture = representationFor(int(std::ceil(std::max(onDevice.width(), onDevice.height()))), true);
    // The source rectangle is in points; the picture covers the whole size in points.
    const double xScale = picture.width() / width_;
    const double yScale = picture.height() / height_;
    const QRectF sourcePixels(source.x() * xScale, source.y() * yScale, source.width() * xScale,
                              source.height() * yScale);
    painter.save();
    painter.setCompositionMode(operation);
    painter.setOpacity(fraction);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(destination, picture, sourcePixels);
    painter.restore();
}

Picture IcnsWorkspaceImage::copyPictureWithMask()
{
    const QSize size(int(std::ceil(width_)), int(std::ceil(height_)));
    if (size.isEmpty())
        return nullptr;
    QImage copy(size, QImage::Format_ARGB32_Premultiplied);
    if (copy.isNull())
        return nullptr;
    copy.fill(Qt::transparent);
    QPainter painter(&copy);
    drawInRect(painter, QRectF(QPointF(0, 0), size), QRectF(0, 0, width_, height_),
               QPainter::CompositionMode_SourceOver, 1.0);
    painter.end();
    return makePicture(std::move(copy));
}

QImage IcnsWorkspaceImage::render(int pixels)
{
    if (pixels < 1)
        return QImage();
    QImage decoded;
    try {
        decoded = representationFor(pixels, false);
    } catch (const IOError&) {
        if (noPicture_)
            noPicture_(pixels);
        throw;
    }
    // Scaled in premultiplied form, so that no colour bleeds in from transparent pixels.
    const QImage source = std::move(decoded).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || source.size() == QSize(pixels, pixels))
        return source;
    return source.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace platform::linux_impl
