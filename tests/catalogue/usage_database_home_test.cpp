#include "catalogue/module_app_usage.h"
#include "support/doubles.h"
#include "support/other_accounts.h"
#include "support/scoped_environment.h"
#include "support/unreadable_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(UsageStatistics, WithoutHomeTheDatabaseOfTheAccountsHomeIsLookedFor)
{
    AbsentFiles files;
    LogCapture log;
    const ScopedEnv home("HOME", QByteArray());
    EXPECT_TRUE(ModuleAppUsage::GetAppUsageStats(7).isEmpty());
    EXPECT_EQ(files.asked.value(0), AccountHome(getuid()) + "/Library/Application Support/Knowledge/knowledgeC.db");
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("⚠️ knowledgeC.db introuvable")});
}

} // namespace
