#pragma once

#include <QImage>
#include <memory>

// A picture is a shared reference to an image: copies of a record share the
// very same picture object, as the catalogue and its shown copies do.
using Picture = std::shared_ptr<QImage>;

inline Picture makePicture(QImage image)
{
    return std::make_shared<QImage>(std::move(image));
}
