#include "platform/property_lists/bundle_info.h"

#include "platform/linux/core/bounded_file.h"
#include "platform/linux/property_lists/bundle_declarations.h"
#include "platform/linux/property_lists/in_process_tools.h"
#include "platform/linux/property_lists/plist_file.h"
#include "platform/linux/property_lists/plist_limits.h"

namespace platform {

namespace linux_impl {

bool InfoPlistWithinBounds(const QByteArray& infoPlist)
{
    return infoPlist.size() <= kMaxInfoPlistBytes && PlistWithinLimits(infoPlist, PlistLimits{kMaxInfoPlistNodes});
}

BundleDeclarations ParseBundleDeclarations(const QByteArray& infoPlist)
{
    if (!InfoPlistWithinBounds(infoPlist))
        return {};
    const auto parsed = ParsePropertyList(infoPlist);
    const QVariantMap info = parsed ? parsed->toMap() : QVariantMap{};
    const auto text = [&info](const QString& key) {
        const QVariant value = info.value(key);
        return value.typeId() == QMetaType::QString ? value.toString() : QString();
    };
    return {text(QStringLiteral("CFBundleIdentifier")), text(QStringLiteral("CFBundleIconFile"))};
}

QByteArray ReadBundleInfoPlist(const QString& bundlePath)
{
    return ReadBoundedFile(bundlePath + QStringLiteral("/Contents/Info.plist"), kMaxInfoPlistBytes).value_or(QByteArray());
}

QVariantMap ReadBoundedBundleInfo(const QString& bundlePath)
{
    const auto info = ParsePropertyList(ReadBundleInfoPlist(bundlePath));
    return info ? info->toMap() : QVariantMap{};
}

} // namespace linux_impl

namespace {

class LinuxBundleInfo final : public BundleInfo {
public:
    QString bundleIdentifier(const QString& bundlePath) override
    {
        return linux_impl::ParseBundleDeclarations(linux_impl::ReadBundleInfoPlist(bundlePath)).identifier;
    }

    BundleDeclarations declarations(const QString&, const QByteArray& infoPlist) override
    {
        return linux_impl::ParseBundleDeclarations(infoPlist);
    }

    CommandResult extractCategory(const QString& bundlePath, const QByteArray& infoPlist) override
    {
        return linux_impl::PlutilExtractAsXml(QStringLiteral("LSApplicationCategoryType"),
                                              bundlePath + QStringLiteral("/Contents/Info.plist"),
                                              linux_impl::InfoPlistWithinBounds(infoPlist) ? infoPlist : QByteArray());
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
