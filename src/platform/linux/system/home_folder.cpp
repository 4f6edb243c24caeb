#include "platform/system/home_folder.h"

#include "platform/linux/core/current_account.h"

#include <QFile>

namespace platform {

QString HomeFolder()
{
    const QByteArray variable = qgetenv("HOME");
    if (!variable.isEmpty())
        return QFile::decodeName(variable);
    const std::optional<linux_impl::Account> account = linux_impl::CurrentAccount();
    return account ? QFile::decodeName(account->home) : QString();
}

QString InHomeFolder(const QString& relative)
{
    const QString home = HomeFolder();
    if (home.isEmpty())
        return QString();
    return home.endsWith(QLatin1Char('/')) ? home + relative : home + QLatin1Char('/') + relative;
}

} // namespace platform
