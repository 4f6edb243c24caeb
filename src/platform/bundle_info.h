#pragma once

#include "platform/service.h"

#include <QString>

namespace platform {

// Facts an application bundle declares about itself.
class BundleInfo {
public:
    virtual ~BundleInfo() = default;
    // The bundle's identifier (com.example.App); empty when it declares none.
    virtual QString bundleIdentifier(const QString& bundlePath) = 0;
};

template <>
BundleInfo& defaultImplementation<BundleInfo>();

} // namespace platform
