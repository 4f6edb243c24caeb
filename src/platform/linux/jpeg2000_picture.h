#pragma once

#include <QByteArrayView>
#include <QImage>

namespace platform::linux_impl {

// Whether the bytes begin as a JPEG 2000 picture: a JP2 file or a bare codestream.
bool IsJpeg2000(QByteArrayView data);

// Decodes a JPEG 2000 picture that must be `side` × `side` pixels, through
// libopenjp2. Only resolutions down to the smallest that is still at least
// `atLeast` pixels wide are decoded (0: the full size). A null image when the
// stream is damaged, declares another size, or asks more than an icon's
// picture may cost: the header is checked before anything is decoded.
QImage DecodeJpeg2000(QByteArrayView data, int side, int atLeast = 0);

} // namespace platform::linux_impl
