#include "platform/desktop/file_manager.h"

#include "platform/core/errors.h"
#include "platform/system/home_folder.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace platform {
namespace {

const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString kPreviewerService = QStringLiteral("org.gnome.NautilusPreviewer");
const QString kPreviewerPath = QStringLiteral("/org/gnome/NautilusPreviewer");

QString uriOf(const QString& path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// Calls a method and waits for its answer; the error's text, or empty on success.
QString callAndWait(const QString& service, const QString& objectPath, const QString& method,
                    const QVariantList& arguments)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QStringLiteral("Aucun bus de session D-Bus: ") + bus.lastError().message();
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, service, method);
    call.setArguments(arguments);
    const QDBusMessage reply = bus.call(call);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return QString();
}

bool previewerRunning()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()
           && bus.interface()->isServiceRegistered(kPreviewerService).value();
}

// The user's Desktop folder: Qt's, which follows the names the user gave
// the home's folders, while HOME names the home; without it Qt would answer
// under "/", so the Desktop of the account's home. Empty when there is none.
QString desktopFolder()
{
    if (!qEnvironmentVariableIsEmpty("HOME"))
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return InHomeFolder(QStringLiteral("Desktop"));
}

// A name that would lead out of the Desktop folder, or name the folder itself.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

class LinuxFileManager final : public FileManager {
public:
    void revealItem(const QString& path) override
    {
        const QString error = callAndWait(kFileManagerService, kFileManagerPath, QStringLiteral("ShowItems"),
                                          {QStringList{uriOf(path)}, QString()});
        if (!error.isEmpty())
            throw MoxelError(error);
    }

    CommandResult showItemProperties(const QString& path) override
    {
        const QString error = callAndWait(kFileManagerService, kFileManagerPath,
                                          QStringLiteral("ShowItemProperties"),
                                          {QStringList{uriOf(path)}, QString()});
        return {error.isEmpty() ? 0 : 1, error};
    }

    void previewItem(const QString& path) override
    {
        if (previewerRunning()) {
            const QString error = callAndWait(kPreviewerService, kPreviewerPath, QStringLiteral("ShowFile"),
                                              {uriOf(path), 0, false});
            if (error.isEmpty())
                return;
        }
        // The default handler: gio and xdg-open end as soon as they have
        // started it, so only a failure to start is known. A URI never reads
        // as an option.
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        const CommandResult result = opener.isEmpty()
                                         ? RunCommand({QStringLiteral("gio"), QStringLiteral("open"), uriOf(path)})
                                         : RunCommand({opener, uriOf(path)});
        if (result.exitCode != 0)
            throw MoxelError(result.output.trimmed().isEmpty()
                                 ? QStringLiteral("Aucun programme pour afficher ") + path
                                 : result.output.trimmed());
    }

    CommandResult makeDesktopAlias(const QString& target, const QString& aliasName) override
    {
        if (!isPlainFileName(aliasName))
            return {1, QStringLiteral("Nom d'alias invalide: ") + aliasName};
        const QString desktop = desktopFolder();
        if (desktop.isEmpty() || !QDir().mkpath(desktop))
            return {1, QStringLiteral("Dossier Bureau introuvable: ") + desktop};
        const QString link = QDir(desktop).filePath(aliasName);
        // An item of that name already there is the user's: never replaced.
        if (QFileInfo(link).exists() || QFileInfo(link).isSymLink())
            return {1, QStringLiteral("Un élément nommé ") + aliasName + QStringLiteral(" existe déjà sur le Bureau")};
        QFile source(target);
        if (!source.link(link))
            return {1, source.errorString()};
        return {0, QString()};
    }
};

} // namespace

template <>
FileManager& defaultImplementation<FileManager>()
{
    static LinuxFileManager fileManager;
    return fileManager;
}

} // namespace platform
