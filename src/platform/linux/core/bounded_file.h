#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform::linux_impl {

// Bundles' own files (icons; Info.plist has its own bound, bundle_info.h) are
// small; anything past this size is taken as unreadable rather than loaded whole.
constexpr qint64 kMaxBundleFileBytes = 16 * 1024 * 1024;

// The bytes of a regular file of at most maxBytes; nothing when the file is
// missing, unreadable, not a regular file (a folder, a pipe, a device) or larger.
std::optional<QByteArray> ReadBoundedFile(const QString& path, qint64 maxBytes = kMaxBundleFileBytes);

} // namespace platform::linux_impl
