// A bundle's .icns file: its chunks read, the picture chosen for each size
// the launcher draws at, and the icon loaded as the catalogue loads it (the
// chosen pictures decoded and drawn, the file icon when none decodes).

#include "catalogue/icon_rendering.h"
#include "platform/linux/icons/icns_file.h"
#include "support/fuzz_support.h"

namespace {
QString bundle;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartApplication();
    bundle = fuzz::Home() + QStringLiteral("/Applications/Icon.app");
    fuzz::WriteInput(bundle + QStringLiteral("/Contents/Info.plist"),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>CFBundleIconFile</key><string>AppIcon</string></dict></plist>\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray icns = fuzz::Bytes(data, size);
    const std::vector<platform::linux_impl::IcnsEntry> entries = platform::linux_impl::ReadIcnsEntries(icns);
    for (const int pixels : {16, 32, 64, 128, 256, 512, 1024})
        platform::linux_impl::BestIcnsEntry(entries, pixels);
    fuzz::WriteInput(bundle + QStringLiteral("/Contents/Resources/AppIcon.icns"), icns);
    // At 64 points (128 pixels off-screen) and at 16 (32 pixels), so that
    // two choices, and their fall-backs, are decoded.
    for (const qint64 points : {64, 16})
        ModuleIcones::ChargerIconeOriginale(bundle, points);
    return 0;
}
