#include "platform/linux/property_lists/in_process_tools.h"

#include <QProcessEnvironment>

namespace platform::linux_impl {

QString SystemLocaleName()
{
    // The variables that choose the language of messages, in POSIX order.
    const auto environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        QString value = environment.value(QString::fromLatin1(name));
        if (value.isEmpty())
            continue;
        value = value.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
        if (value == QLatin1String("C") || value == QLatin1String("POSIX"))
            return QString();
        return value;
    }
    return QString();
}

namespace {

CommandResult readGlobalDomain(const QString& key)
{
    if (key == QLatin1String("AppleLocale")) {
        const QString locale = SystemLocaleName();
        if (!locale.isEmpty())
            return {0, locale + QLatin1Char('\n')};
    }
    return {1, QStringLiteral("\nThe domain/default pair of (kCFPreferencesAnyApplication, %1) does not exist\n").arg(key)};
}

} // namespace

CommandResult RunDefaultsTool(const QStringList& arguments)
{
    if (arguments.size() == 3 && arguments[0] == QLatin1String("read") && arguments[1] == QLatin1String("-g"))
        return readGlobalDomain(arguments[2]);
    if (arguments.size() == 3 && arguments[0] == QLatin1String("read"))
        return ReadDefaultsKey(arguments[1], arguments[2]);
    return {1, QStringLiteral("Command line interface to a user's defaults.\n")};
}

} // namespace platform::linux_impl
