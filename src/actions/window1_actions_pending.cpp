#include "launcher/window1.h"

// Operations whose work is not built yet: each logs that it was asked for
// and does nothing. The work that builds one moves it out of this file.

bool Window1::Canvas1_ConstructContextualMenu(QMenu*, qint64, qint64)
{
    notAvailableYet("Canvas1_ConstructContextualMenu");
    return false;
}

bool Window1::Canvas1_ContextualMenuItemSelected(QAction*)
{
    notAvailableYet("Canvas1_ContextualMenuItemSelected");
    return false;
}

void Window1::OuvrirApplication(const AppInfoRef&)
{
    notAvailableYet("OuvrirApplication");
}

void Window1::ShowAppInfo(const AppInfoRef&)
{
    notAvailableYet("ShowAppInfo");
}

void Window1::AfficherDansFinder(const AppInfoRef&)
{
    notAvailableYet("AfficherDansFinder");
}

void Window1::AfficherQuickLook(const AppInfoRef&)
{
    notAvailableYet("AfficherQuickLook");
}

void Window1::CreerAlias(const AppInfoRef&)
{
    notAvailableYet("CreerAlias");
}
