// The in-process defaults: every settings key and the hidden-applications key
// read from a preferences file, as the settings loader and writer ask for them.

#include "platform/linux/property_lists/in_process_tools.h"
#include "preferences/preferences_keys.h"
#include "support/fuzz_support.h"

namespace {
QString preferencesPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartApplication();
    preferencesPath = fuzz::Home() + QStringLiteral("/Preferences/fr.moxel.launcher.plist");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::WriteInput(preferencesPath, fuzz::Bytes(data, size));
    QStringList keys{preferences::kCleAppsMasquees};
    for (const preferences::Cle& key : preferences::kClesReglages)
        keys.append(key.nom);
    for (const QString& key : keys)
        platform::linux_impl::RunDefaultsTool({QStringLiteral("read"), preferencesPath, key});
    return 0;
}
