#pragma once

#include "platform/desktop/dock_tile.h"

#include <QDBusConnection>

namespace platform {

// The dock badge as the com.canonical.Unity.LauncherEntry signal, which docks
// and task managers show as a count on the program's launcher. Without a
// connected bus it does nothing.
class UnityLauncherEntry final : public DockTile {
public:
    explicit UnityLauncherEntry(QDBusConnection bus) : bus_(std::move(bus)) {}
    void setBadgeLabel(const QString& label) override;

    // The launcher the signal names: application://<desktop file>.
    static QString applicationUri();

private:
    QDBusConnection bus_;
};

} // namespace platform
