// A folder's .hidden list: one application hidden, then shown again, as the
// file manager's mark follows the launcher's own list.

#include "platform/system/hidden_flag.h"
#include "support/fuzz_support.h"

#include <QDir>

namespace {
QString folder;
QString application;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartApplication();
    folder = fuzz::Home() + QStringLiteral("/Applications");
    application = folder + QStringLiteral("/Calculatrice.app");
    QDir().mkpath(application);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::WriteInput(folder + QStringLiteral("/.hidden"), fuzz::Bytes(data, size));
    platform::HiddenFlag& flag = platform::use<platform::HiddenFlag>();
    flag.setHidden(application, true);
    flag.setHidden(application, false);
    return 0;
}
