#include "platform/system/home_folder.h"
#include "support/other_accounts.h"
#include "support/scoped_environment.h"

#include <QDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using platform::HomeFolder;
using platform::InHomeFolder;

TEST(HomeFolder, IsTheHomeVariableWhenItNamesOne)
{
    const ScopedEnv home("HOME", QStringLiteral("/srv/élise").toUtf8());
    EXPECT_EQ(HomeFolder(), QStringLiteral("/srv/élise"));
    EXPECT_EQ(InHomeFolder(QStringLiteral("Library/x.db")), QStringLiteral("/srv/élise/Library/x.db"));
}

TEST(HomeFolder, IsTheAccountsHomeWhenTheVariableIsUnsetOrEmpty)
{
    const QString account = AccountHome(getuid());
    ASSERT_FALSE(account.isEmpty());
    for (const QByteArray& value : {QByteArray(), QByteArray("")}) {
        const ScopedEnv home("HOME", value);
        const char* why = value.isNull() ? "unset" : "empty";
        EXPECT_EQ(HomeFolder(), account) << why;
        EXPECT_EQ(QDir::cleanPath(InHomeFolder(QStringLiteral(".config"))), QDir::cleanPath(account + "/.config"))
            << why;
    }
}

TEST(HomeFolder, IsNoneWhenNeitherTheVariableNorTheAccountNamesOne)
{
    const std::optional<int> status = RunAsAccountWithin(
        UidWithoutAccount(),
        [] { return HomeFolder().isEmpty() && InHomeFolder(QStringLiteral(".config")).isEmpty() ? 0 : 1; },
        std::chrono::seconds(10));
    if (status == kCannotBecome)
        GTEST_SKIP() << "only root can run as an account of another number";
    EXPECT_EQ(status, std::optional(0));
}

} // namespace
