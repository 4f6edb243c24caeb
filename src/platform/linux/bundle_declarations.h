#pragma once

#include "platform/bundle_info.h"

namespace platform::linux_impl {

// What the bytes of an Info.plist declare; nothing when they are not a property list.
BundleDeclarations ParseBundleDeclarations(const QByteArray& infoPlist);

// The bytes of the bundle's Contents/Info.plist, read within the bound for
// bundle files; empty when missing or unreadable.
QByteArray ReadBundleInfoPlist(const QString& bundlePath);

} // namespace platform::linux_impl
