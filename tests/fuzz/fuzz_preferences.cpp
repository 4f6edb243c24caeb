// The preferences file: the settings loaded, the hidden-applications list
// loaded, then an application hidden and the settings saved, each save
// carrying the other writer's entries over from the file, as the launcher
// does at start, when an application is hidden and on the settings' OK.

#include "launcher/window1.h"
#include "settings/configuration_writer.h"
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
    TestAccess::appsMasquees(*window).append(QStringLiteral("/Applications/Nouvelle & <autre>.app"));
    TestAccess::SauvegarderAppsMasquees(*window);
    fuzz::WriteInput(preferencesFolder->file(), fuzz::Bytes(data, size));
    try {
        EcrireConfiguration(ReglagesLanceur::Du(*window), QString());
    } catch (const std::exception&) {
    }
    return 0;
}
