#include "launcher/window1.h"

// Operations whose work is not built yet: each logs that it was asked for
// and does nothing. The work that builds one moves it out of this file.

void Window1::TimerOptionKey_Action()
{
}

bool Window1::_mnuFilterMaskedApps_Action()
{
    notAvailableYet("_mnuFilterMaskedApps_Action");
    return true;
}

void Window1::VerifierAuthentification(const QString&)
{
    notAvailableYet("VerifierAuthentification");
}

void Window1::OnAuthenticationResult(bool, const QString&)
{
    notAvailableYet("OnAuthenticationResult");
}

void Window1::OnSwitchAuthResult(bool, const QString&)
{
    notAvailableYet("OnSwitchAuthResult");
}

void Window1::AuthenticationComplete(bool, const QString&)
{
    notAvailableYet("AuthenticationComplete");
}

void Window1::MasquerApplication(const AppInfoRef&)
{
    notAvailableYet("MasquerApplication");
}

void Window1::AfficherAppsDepuisChemins(const QStringList&)
{
    notAvailableYet("AfficherAppsDepuisChemins");
}

void Window1::DemasquerApplication(const AppInfoRef&)
{
    notAvailableYet("DemasquerApplication");
}

void Window1::ToggleMasquerApplication(const AppInfoRef&)
{
    notAvailableYet("ToggleMasquerApplication");
}
