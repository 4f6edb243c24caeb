#include "settings/window2.h"

#include "platform/system_log.h"

// The protection switch's handlers come with the authentication gate.
void Window2::NSSwitch2_Opening() {}

void Window2::NSSwitch2_Action()
{
    SystemLogWrite(QStringLiteral("NSSwitch2_Action: not available yet"));
}
