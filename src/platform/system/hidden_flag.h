#pragma once

#include "platform/core/service.h"

#include <QString>

namespace platform {

// The file manager's hidden mark on an item. Failures change nothing and are
// not reported: the launcher's own list is what hides an application.
class HiddenFlag {
public:
    virtual ~HiddenFlag() = default;
    virtual void setHidden(const QString& path, bool hidden) = 0;
};

template <>
HiddenFlag& defaultImplementation<HiddenFlag>();

} // namespace platform
