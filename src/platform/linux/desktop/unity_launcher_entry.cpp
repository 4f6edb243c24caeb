/*
 * Sends the dock badge as a signal on the session bus: setBadgeLabel turns the label into a count
 * and a visibility flag, and applicationUri names the launcher the signal is for, from the desktop
 * file name or else the lowercased application name.
 */
#include "platform/linux/desktop/unity_launcher_entry.h"

#include <QDBusMessage>
#include <QGuiApplication>
#include <QVariantMap>

namespace platform {

QString UnityLauncherEntry::applicationUri()
{
    QString desktopFile = QGuiApplication::desktopFileName();
    if (desktopFile.isEmpty())
        desktopFile = QCoreApplication::applicationName().toLower();
    return QStringLiteral("application://") + desktopFile + QStringLiteral(".desktop");
}

void UnityLauncherEntry::setBadgeLabel(const QString& label)
{
    if (!bus_.isConnected())
        return;
    // The launcher entry shows counts only: a label that is not a whole
    // number hides the badge.
    bool isCount = false;
    // "12" gives count 12, shown; "" or "3+" fails to parse, giving count 0 with count-visible
    // false, which hides the badge.
    const qint64 count = label.toLongLong(&isCount);
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/canonical/unity/launcherentry/moxel"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    const QVariantMap properties{{QStringLiteral("count"), QVariant::fromValue(count)},
                                 {QStringLiteral("count-visible"), isCount}};
    signal << applicationUri() << properties;
    bus_.send(signal);
}

template <>
DockTile& defaultImplementation<DockTile>()
{
    // Built on the first call; a bus that is not connected makes every later call do nothing.
    static UnityLauncherEntry entry(QDBusConnection::sessionBus());
    return entry;
}

} // namespace platform
