#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace platform::linux_impl {

// Bundles' own files (Info.plist, icons) are small; anything past this size
// is taken as unreadable rather than loaded whole.
constexpr qint64 kMaxBundleFileBytes = 16 * 1024 * 1024;

// A regular file opened for reading, unbuffered, for a reader that takes
// only parts of it; none when the file is missing, unreadable or not a
// regular file (a folder, a pipe, a device).
std::unique_ptr<QFile> OpenRegularFile(const QString& path);

// The bytes of a regular file of at most maxBytes; nothing when the file is
// missing, unreadable, not a regular file (a folder, a pipe, a device) or larger.
std::optional<QByteArray> ReadBoundedFile(const QString& path, qint64 maxBytes = kMaxBundleFileBytes);

// The bytes of the bundle's Contents/Info.plist, read within that bound;
// empty when missing or unreadable.
QByteArray ReadBundleInfoPlist(const QString& bundlePath);

// The bundle's Contents/Info.plist as a dictionary, read within that bound;
// empty when missing, unreadable or not a property list.
QVariantMap ReadBoundedBundleInfo(const QString& bundlePath);

} // namespace platform::linux_impl
