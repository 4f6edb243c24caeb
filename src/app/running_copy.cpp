#include "app/moxel.h"

#include "launcher/window1.h"
#include "platform/desktop/single_instance.h"
#include "preferences/preferences_keys.h"

// One launcher per session: two would each save the preferences file and
// the hidden list from their own memory. As on the Mac, where a second
// launch brings the running application forward, a later start hands over.

bool Moxel::HandOverToRunningCopy()
{
    const platform::SingleInstance::Claim claim = platform::use<platform::SingleInstance>().claim(
        QString(preferences::kIdentifiantFixe),
        [](const platform::ActivationTokens& tokens) { return App().ComeForward(tokens); });
    return claim == platform::SingleInstance::Claim::HandedOver;
}

bool Moxel::ComeForward(const platform::ActivationTokens& tokens)
{
    ::Window1* launcher = ::Window1::SharedIfOpen();
    if (!launcher || launcher->mFermetureEnCours)
        return false;
    // Still opening: it shows, active, once opened.
    if (!launcher->isVisible())
        return true;
    platform::SingleInstance& instance = platform::use<platform::SingleInstance>();
    // A dialog waiting for the user comes forward above the launcher.
    QWidget* dialog = activeModalWidget();
    if (dialog && dialog != launcher) {
        launcher->raise();
        instance.bringForward(*dialog, tokens);
    } else {
        instance.bringForward(*launcher, tokens);
    }
    return true;
}
