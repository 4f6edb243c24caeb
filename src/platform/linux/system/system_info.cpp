#include "platform/system/system_info.h"

namespace platform {
namespace {

// Linux has no macOS version; nothing here keeps a permission store.
class LinuxSystemInfo final : public SystemInfo {
public:
    bool isMojave(bool) override { return false; }
};

} // namespace

template <>
SystemInfo& defaultImplementation<SystemInfo>()
{
    static LinuxSystemInfo info;
    return info;
}

} // namespace platform
