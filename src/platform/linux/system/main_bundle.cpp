#include "platform/system/main_bundle.h"

namespace platform {
namespace {

// A Linux program runs from no bundle, so it has no identifier of its own.
class LinuxMainBundle final : public MainBundle {
public:
    QString identifier() override { return QString(); }
};

} // namespace

template <>
MainBundle& defaultImplementation<MainBundle>()
{
    static LinuxMainBundle bundle;
    return bundle;
}

} // namespace platform
