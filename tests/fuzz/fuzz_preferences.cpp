// The preferences file: the settings loaded, the hidden-applications list
// loaded, and the list saved back carrying the settings over, as the launcher
// does at start and when an application is hidden.

#include "launcher/window1.h"
#include "support/fuzz_support.h"
#include "support/preferences_sandbox.h"
#include "support/test_access.h"

namespace {
Window1* window = nullptr;
PreferencesSandbox* preferencesFolder = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartApplication();
    preferencesFolder = new PreferencesSandbox;
    fuzz::AtExit([] { delete preferencesFolder; });
    window = new Window1;
    fuzz::AtExit([] { delete window; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::WriteInput(preferencesFolder->file(), fuzz::Bytes(data, size));
    TestAccess::ChargerConfiguration(*window);
    TestAccess::ChargerAppsMasquees(*window);
    TestAccess::SauvegarderAppsMasquees(*window);
    return 0;
}
