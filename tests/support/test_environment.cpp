#include "support/test_environment.h"

#include "support/private_session_bus.h"

#include <QDir>

TestEnvironment::TestEnvironment()
{
    qputenv("HOME", home_.path().toLocal8Bit());
    const QString config = home_.path() + QStringLiteral("/.config");
    QDir().mkpath(config);
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    // No bus at all: a test that wants one starts its own.
    qputenv("DBUS_SESSION_BUS_ADDRESS", NoSessionBusIn(home_.path()).toLocal8Bit());
}
