#include "platform/system/preferences_folder.h"

#include "platform/core/errors.h"
#include "platform/system/home_folder.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// The user's configuration folder: $XDG_CONFIG_HOME, else ~/.config. A
// relative XDG_CONFIG_HOME is ignored, as the XDG base-directory rules ask.
class LinuxPreferencesFolder final : public PreferencesFolder {
public:
    QString path() override
    {
        QString folder = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
        if (folder.isEmpty() || QDir::isRelativePath(folder))
            folder = InHomeFolder(QStringLiteral(".config"));
        if (folder.isEmpty())
            throw IOError(QStringLiteral("Cannot find the preferences folder: the account has no home folder"), ENOENT);
        folder = QDir::cleanPath(folder);
        if (QFileInfo(folder).isDir())
            return folder;
        errno = 0;
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
            const int code = errno ? errno : EIO;
            throw IOError(QStringLiteral("Cannot create the preferences folder %1: %2")
                              .arg(folder, QString::fromLocal8Bit(std::strerror(code))),
                          code);
        }
        return folder;
    }
};

} // namespace

template <>
PreferencesFolder& defaultImplementation<PreferencesFolder>()
{
    static LinuxPreferencesFolder folder;
    return folder;
}

} // namespace platform
