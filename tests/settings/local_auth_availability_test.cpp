#include "platform/local_auth_availability.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The machine's own answer: PAM stands for local authentication, and only
// device-owner authentication (policy 2) is offered.
TEST(LocalAuthAvailability, OnlyDeviceOwnerAuthenticationIsOffered)
{
    auto& system = platform::defaultImplementation<platform::LocalAuthAvailability>();
    EXPECT_EQ(system.available(), QFileInfo::exists("/etc/pam.d") || QFileInfo::exists("/etc/pam.conf"));
    EXPECT_FALSE(system.canEvaluatePolicy(1));
    if (system.available())
        EXPECT_TRUE(system.canEvaluatePolicy(2));
}

} // namespace
