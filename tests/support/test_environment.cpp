#include "support/test_environment.h"

#include <QDir>

TestEnvironment::TestEnvironment()
{
    qputenv("HOME", home_.path().toLocal8Bit());
    const QString config = home_.path() + QStringLiteral("/.config");
    QDir().mkpath(config);
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
}
