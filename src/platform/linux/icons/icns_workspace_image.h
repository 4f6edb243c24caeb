#pragma once

#include "platform/icons/workspace_icons.h"
#include "platform/linux/icons/icns_file.h"

#include <functional>
#include <map>

namespace platform::linux_impl {

// A workspace image over the pictures of an .icns file. Each picture is
// read and decoded only when a draw or a render needs it.
class IcnsWorkspaceImage final : public WorkspaceImage {
public:
    // Told the pixels of a render that found no picture to decode.
    using NoPictureNotice = std::function<void(int pixels)>;

    IcnsWorkspaceImage(IcnsReader read, std::vector<IcnsEntry> entries, NoPictureNotice noPicture = {});
    IcnsWorkspaceImage(const QByteArray& icns, std::vector<IcnsEntry> entries);

    bool isValid() const override { return !entries_.empty(); }
    qint64 maximumPixelWidth() const override;
    qint64 maximumPixelHeight() const override { return maximumPixelWidth(); }
    double width() const override { return width_; }
    double height() const override { return height_; }
    void setSize(double width, double height) override;
    void drawInRect(QPainter& painter, const QRectF& destination, const QRectF& source,
                    QPainter::CompositionMode operation, double fraction) override;
    Picture copyPictureWithMask() override;
    QImage render(int pixels) override;

private:
    // The decoded picture for drawing at `pixels`: the best entry, else the
    // next best when its data is corrupt, as long as few failed to decode. Kept
    // for later draws when `keep`; otherwise decoded only as large as
    // `pixels` needs, and forgotten. A corrupt entry is remembered either
    // way. Throws IOError when none decodes.
    QImage representationFor(int pixels, bool keep);

    IcnsReader read_;
    std::vector<IcnsEntry> entries_;
    NoPictureNotice noPicture_;
    int failures_ = 0;      // pictures whose decoding failed
    std::map<qsizetype, QImage> decoded_; // by the entry's offset in the file
    // Workspace icons come at 32 × 32 points until sized otherwise.
    double width_ = 32;
    double height_ = 32;
};

} // namespace platform::linux_impl
