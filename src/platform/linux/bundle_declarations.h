#pragma once

#include "platform/bundle_info.h"

namespace platform::linux_impl {

// What the bytes of an Info.plist declare; nothing when they are not a property list.
BundleDeclarations ParseBundleDeclarations(const QByteArray& infoPlist);

} // namespace platform::linux_impl
