#include "launcher/window1.h"

// Operations whose work is not built yet: each logs that it was asked for
// and does nothing. The work that builds one moves it out of this file.

void Window1::LoadApplicationsGrid(qint64, qint64)
{
    notAvailableYet("LoadApplicationsGrid");
}

QString Window1::LireCategorieAvecPlutil(const QString&)
{
    notAvailableYet("LireCategorieAvecPlutil");
    return QString();
}

void Window1::ChargerApplicationsDossier(const QString&, bool)
{
    notAvailableYet("ChargerApplicationsDossier");
}

bool Window1::EstAppMacAppStore(const QString&)
{
    notAvailableYet("EstAppMacAppStore");
    return false;
}

qint64 Window1::GetCategorieFromPlist(const QString&)
{
    notAvailableYet("GetCategorieFromPlist");
    return 3;
}

QString Window1::LireCategorieApplication(const QString&)
{
    notAvailableYet("LireCategorieApplication");
    return QString();
}
