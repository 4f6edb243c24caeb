#pragma once

#include "platform/property_lists/bundle_info.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

namespace platform::linux_impl {

// Whether an Info.plist's bytes are within the bounds of bundle_info.h.
bool InfoPlistWithinBounds(const QByteArray& infoPlist);

// What the bytes of an Info.plist declare; nothing when they are not a
// property list or pass those bounds.
BundleDeclarations ParseBundleDeclarations(const QByteArray& infoPlist);

// The bytes of the bundle's Contents/Info.plist, read within the bound of
// bundle_info.h; empty when missing, unreadable or larger.
QByteArray ReadBundleInfoPlist(const QString& bundlePath);

// The bundle's Contents/Info.plist as a dictionary, read within that bound;
// empty when missing, unreadable or not a property list.
QVariantMap ReadBoundedBundleInfo(const QString& bundlePath);

} // namespace platform::linux_impl
