// The facts the catalogue reads from a bundle's Info.plist: its identifier,
// its category (a text search, or plutil for a binary list) and its icon file.

#include "launcher/window1.h"
#include "platform/icons/workspace_icons.h"
#include "platform/property_lists/bundle_info.h"
#include "support/fuzz_support.h"

namespace {
Window1* window = nullptr;
QString bundle;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartApplication();
    window = new Window1;
    fuzz::AtExit([] { delete window; });
    bundle = fuzz::Home() + QStringLiteral("/Applications/Facts.app");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::WriteInput(bundle + QStringLiteral("/Contents/Info.plist"), fuzz::Bytes(data, size));
    platform::use<platform::BundleInfo>().bundleIdentifier(bundle);
    window->GetCategorieFromPlist(window->LireCategorieApplication(bundle));
    // No icon file is there: only the name the list declares is read.
    platform::use<platform::WorkspaceIcons>().iconForFile(bundle);
    return 0;
}
