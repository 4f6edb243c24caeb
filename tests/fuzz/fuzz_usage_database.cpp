// The usage database: the most-used view's counting query run over the file.

#include "catalogue/module_app_usage.h"
#include "support/fuzz_support.h"

namespace {
QString databasePath;
// Thirty days before 2026-01-01, so that a case counts the same rows on any day.
const double kCutoff = ModuleAppUsage::UsageCutoff(30, 1767225600.0);
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartApplication();
    databasePath = fuzz::Home() + QStringLiteral("/Library/Application Support/Knowledge/knowledgeC.db");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::WriteInput(databasePath, fuzz::Bytes(data, size));
    ModuleAppUsage::ReadUsageCounts(databasePath, kCutoff);
    return 0;
}
