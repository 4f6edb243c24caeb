// The recent-applications store: its items read, each bookmark resolved to a
// path and named, as the recent view lists them.

#include "catalogue/recent_apps_helper.h"
#include "platform/recent_items/shared_file_list.h"
#include "support/fuzz_support.h"

namespace {
QString storePath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartApplication();
    storePath = fuzz::Home() + QStringLiteral("/Library/Application Support/com.apple.sharedfilelist/")
                + QLatin1String(platform::kRecentApplicationsListKind) + QStringLiteral(".sfl2");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::WriteInput(storePath, fuzz::Bytes(data, size));
    RecentAppsHelper::GetRecentApplicationsNative();
    return 0;
}
