// The in-process plutil: the category extracted from a bundle's Info.plist
// and printed as XML, as the catalogue asks for it, and the check that a
// file parses, as the hidden-list save asks for it.

#include "platform/linux/property_lists/in_process_tools.h"
#include "support/fuzz_support.h"

namespace {
QString plistPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartApplication();
    plistPath = fuzz::Home() + QStringLiteral("/Tool.app/Contents/Info.plist");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::WriteInput(plistPath, fuzz::Bytes(data, size));
    platform::linux_impl::RunPlutilTool({QStringLiteral("-extract"), QStringLiteral("LSApplicationCategoryType"),
                                         QStringLiteral("xml1"), QStringLiteral("-o"), QStringLiteral("-"), plistPath});
    platform::linux_impl::RunPlutilTool({QStringLiteral("-lint"), plistPath});
    return 0;
}
