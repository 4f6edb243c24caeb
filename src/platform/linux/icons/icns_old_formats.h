#pragma once

#include <QByteArrayView>
#include <QImage>

namespace platform::linux_impl {

// The old uncompressed forms of an .icns picture, decoded here rather than
// through Qt's ICNS plugin, which reads them a byte at a time.

// A 24-bit picture (is32, il32, ih32, it32) of `side` × `side` pixels: its
// red, green and blue planes one after the other, each run-length coded (or
// the picture stored whole, four bytes a pixel), with its 8-bit mask chunk's
// data as transparency (empty: opaque). Premultiplied; a null image when
// the planes are cut short.
QImage DecodeIcnsRunLength(QByteArrayView data, QByteArrayView mask, int side);

// Whether the bytes are a run-length coded ARGB picture (ic04, ic05).
bool IsIcnsArgb(QByteArrayView data);

// Such a picture of `side` × `side` pixels: "ARGB", then its alpha, red,
// green and blue planes, each run-length coded. Premultiplied; a null image
// when the planes are cut short.
QImage DecodeIcnsArgb(QByteArrayView data, int side);

} // namespace platform::linux_impl
