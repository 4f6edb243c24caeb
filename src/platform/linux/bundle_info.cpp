#include "platform/bundle_info.h"

#include "platform/linux/bounded_file.h"

namespace platform {
namespace {

class LinuxBundleInfo final : public BundleInfo {
public:
    QString bundleIdentifier(const QString& bundlePath) override
    {
        const QVariant identifier = linux_impl::ReadBoundedBundleInfo(bundlePath).value(QStringLiteral("CFBundleIdentifier"));
        return identifier.typeId() == QMetaType::QString ? identifier.toString() : QString();
    }
};

} // namespace

template <>
BundleInfo& defaultImplementation<BundleInfo>()
{
    static LinuxBundleInfo info;
    return info;
}

} // namespace platform
