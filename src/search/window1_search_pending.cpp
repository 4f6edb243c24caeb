#include "launcher/window1.h"

// Operations whose work is not built yet: each logs that it was asked for
// and does nothing. The work that builds one moves it out of this file.

bool Window1::_FilterAllApps_Action()
{
    notAvailableYet("_FilterAllApps_Action");
    return true;
}

bool Window1::_FilterSysAppleApps_Action()
{
    notAvailableYet("_FilterSysAppleApps_Action");
    return true;
}

bool Window1::_FilterMASApps_Action()
{
    notAvailableYet("_FilterMASApps_Action");
    return true;
}

bool Window1::_FilterOthers_Action()
{
    notAvailableYet("_FilterOthers_Action");
    return true;
}

bool Window1::_CategoryGame_Action()
{
    notAvailableYet("_CategoryGame_Action");
    return true;
}

bool Window1::_CategoryProductivity_Action()
{
    notAvailableYet("_CategoryProductivity_Action");
    return true;
}

bool Window1::_CategorySocialNetwork_Action()
{
    notAvailableYet("_CategorySocialNetwork_Action");
    return true;
}

bool Window1::_CategoryUtilities_Action()
{
    notAvailableYet("_CategoryUtilities_Action");
    return true;
}

bool Window1::_CategoryBusiness_Action()
{
    notAvailableYet("_CategoryBusiness_Action");
    return true;
}

bool Window1::_CategoryDev_Action()
{
    notAvailableYet("_CategoryDev_Action");
    return true;
}

bool Window1::_CategoryEducation_Action()
{
    notAvailableYet("_CategoryEducation_Action");
    return true;
}

bool Window1::_CategoryMisc_Action()
{
    notAvailableYet("_CategoryMisc_Action");
    return true;
}

bool Window1::_CategoryNews_Action()
{
    notAvailableYet("_CategoryNews_Action");
    return true;
}

bool Window1::_FilterRecentsApps_Action()
{
    notAvailableYet("_FilterRecentsApps_Action");
    return true;
}

bool Window1::_FilterPopularApps_Action()
{
    notAvailableYet("_FilterPopularApps_Action");
    return true;
}

bool Window1::_CategoryCreativity_Action()
{
    notAvailableYet("_CategoryCreativity_Action");
    return true;
}

void Window1::AppliquerFiltre(qint64)
{
    notAvailableYet("AppliquerFiltre");
}

void Window1::ClearCategoryMenuChecks()
{
    notAvailableYet("ClearCategoryMenuChecks");
}

void Window1::ClearFilterMenuChecks()
{
    notAvailableYet("ClearFilterMenuChecks");
}

void Window1::AfficherAppsPopulaires()
{
    notAvailableYet("AfficherAppsPopulaires");
}

void Window1::AppliquerFiltreCategorie(qint64)
{
    notAvailableYet("AppliquerFiltreCategorie");
}

void Window1::UpdateCategoryMenuChecks()
{
    notAvailableYet("UpdateCategoryMenuChecks");
}
