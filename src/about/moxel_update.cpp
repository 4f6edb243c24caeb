#include "app/moxel.h"

#include "platform/system_log.h"

// The update check comes with the About box and update-check work.
bool Moxel::CheckUpdate()
{
    SystemLogWrite(QStringLiteral("CheckUpdate: not available yet"));
    return false;
}

void Moxel::DockTileBadge() {}

bool Moxel::VersionPlusRecente(const QString&, const QString&)
{
    return false;
}
