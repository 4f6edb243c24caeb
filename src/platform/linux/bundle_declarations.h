#pragma once

#include "platform/bundle_info.h"

namespace platform::linux_impl {

// Whether an Info.plist's bytes are within the bounds of bundle_info.h.
bool InfoPlistWithinBounds(const QByteArray& infoPlist);

// What the bytes of an Info.plist declare; nothing when they are not a
// property list or pass those bounds.
BundleDeclarations ParseBundleDeclarations(const QByteArray& infoPlist);

} // namespace platform::linux_impl
