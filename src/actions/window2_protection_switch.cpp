#include "settings/window2.h"

#include "launcher/window1.h"
#include "widgets/switch_control.h"

void Window2::NSSwitch2_Opening()
{
    // The mini control size.
    if (SwitchControl* protection = NSSwitch2())
        protection->setAttribute(Qt::WA_MacMiniSize);
}

void Window2::NSSwitch2_Action()
{
    SwitchControl* protection = NSSwitch2();
    if (!protection)
        return;
    Window1* launcher = Window1::Shared();
    const bool asked = protection->value();
    if (mIsRestoringValues) {
        launcher->mNSSwitch2State = asked;
        return;
    }
    launcher->mNSSwitch2PreviousState = launcher->mNSSwitch2State;
    launcher->mNSSwitch2State = asked;
    launcher->VerifierAuthentification(QStringLiteral("switch"));
}
