#include "platform/linux/pam_password_check.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace platform::linux_pam;

TEST(PamPasswordCheck, AWrongPasswordIsRefusedAndWiped)
{
    const QByteArray user = CurrentUserName();
    if (user.isEmpty() || !QFile::exists(QStringLiteral("/etc/pam.d/") + QLatin1String(kServiceName)))
        GTEST_SKIP() << "no account or no PAM service \"" << kServiceName << "\" on this machine";
    QByteArray password("not the password of this account");
    const std::optional<QString> failure = CheckAccountPassword(user, password);
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->isEmpty());
    EXPECT_TRUE(password.isEmpty()) << "the password is not kept";
}

} // namespace
