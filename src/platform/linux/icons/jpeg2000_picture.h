#pragma once

#include <QByteArrayView>
#include <QImage>

namespace platform::linux_impl {

// Whether the bytes begin as a JPEG 2000 picture: a JP2 file or a bare codestream.
bool IsJpeg2000(QByteArrayView data);

// What of a picture may be boxes and marker segments besides its coded data.
// Real icons' take a few hundred bytes, an ICC profile a few kilobytes more.
inline constexpr qsizetype kJpeg2000HeaderAllowanceBytes = 64 * 1024;

// Whether `head`, the first bytes of a JPEG 2000 picture of `streamBytes`
// bytes, already shows that DecodeJpeg2000 (for the same `side` and
// `atLeast`) refuses it: by its size, its colour box, or what its main
// header declares. False when they end before its main header does: only
// the whole picture tells then.
bool Jpeg2000RefusedFromHead(QByteArrayView head, qsizetype streamBytes, int side, int atLeast);

// Decodes a JPEG 2000 picture that must be `side` × `side` pixels, through
// libopenjp2. Only resolutions down to the smallest that is still at least
// `atLeast` pixels wide are decoded (0: the full size). A null image when the
// stream is damaged, declares another size or a colour space it is not shown
// in, or asks more than an icon's picture may cost (a lowest resolution far
// larger than `atLeast` among them): the header is checked before anything
// is decoded. `decodedPixels`, when given, tells how many pixels the decoder
// was asked for (0: none, refused from the header).
QImage DecodeJpeg2000(QByteArrayView data, int side, int atLeast = 0, qint64* decodedPixels = nullptr);

} // namespace platform::linux_impl
