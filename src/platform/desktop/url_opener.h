#pragma once

#include "platform/core/service.h"

#include <QString>

namespace platform {

// Opens a URL with the handler that the system registers for its scheme.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when no handler took the URL.
    virtual bool openUrl(const QString& url) = 0;
};

template <>
UrlOpener& defaultImplementation<UrlOpener>();

} // namespace platform
