#pragma once

#include "platform/core/service.h"

#include <QString>

namespace platform {

// The two folders whose top level holds the applications the launcher offers.
class ApplicationFolders {
public:
    virtual ~ApplicationFolders() = default;
    // The system applications folder, "/System/Applications/".
    virtual QString systemApplicationsFolder() = 0;
    // The Applications folder of the local domain, "/Applications"; empty
    // when the system has none.
    virtual QString applicationsFolder() = 0;
};

template <>
ApplicationFolders& defaultImplementation<ApplicationFolders>();

} // namespace platform
