#include "launcher/window1.h"

#include "app/moxel.h"
#include "platform/core/errors.h"
#include "widgets/menu_check_mark.h"

#include <QAction>
#include <utility>

// The category views: the catalogue's applications of one category, whatever
// the view shown before.

namespace {

enum CategoryCode : qint64 {
    kCategoryOthers = 3,
    kCategoryGames = 4,
    kCategoryProductivity = 5,
    kCategoryCreativity = 6,
    kCategorySocial = 7,
    kCategoryUtilities = 8,
    kCategoryBusiness = 9,
    kCategoryDevelopment = 10,
    kCategoryEducation = 11,
    kCategoryNews = 12,
};

// The category handlers reach the launcher through the application object.
Window1& launcherOfApplication()
{
    Window1* window = App().Window1;
    if (!window)
        throw NilObjectError(QStringLiteral("The application has no launcher window."));
    return *window;
}

} // namespace

bool Window1::_CategoryGame_Action()
{
    mCategorieSelectionnee = kCategoryGames;
    UpdateCategoryMenuChecks();
    launcherOfApplication().AppliquerFiltreCategorie(kCategoryGames);
    return true;
}

bool Window1::_CategoryProductivity_Action()
{
    mCategorieSelectionnee = kCategoryProductivity;
    UpdateCategoryMenuChecks();
    launcherOfApplication().AppliquerFiltreCategorie(kCategoryProductivity);
    return true;
}

bool Window1::_CategoryCreativity_Action()
{
    mCategorieSelectionnee = kCategoryCreativity;
    UpdateCategoryMenuChecks();
    launcherOfApplication().AppliquerFiltreCategorie(kCategoryCreativity);
    return true;
}

bool Window1::_CategorySocialNetwork_Action()
{
    mCategorieSelectionnee = kCategorySocial;
    UpdateCategoryMenuChecks();
    launcherOfApplication().AppliquerFiltreCategorie(kCategorySocial);
    return true;
}

bool Window1::_CategoryUtilities_Action()
{
    mCategorieSelectionnee = kCategoryUtilities;
    UpdateCategoryMenuChecks();
    launcherOfApplication().AppliquerFiltreCategorie(kCategoryUtilities);
    return true;
}

bool Window1::_CategoryBusiness_Action()
{
    mCategorieSelectionnee = kCategoryBusiness;
    UpdateCategoryMenuChecks();
    launcherOfApplication().AppliquerFiltreCategorie(kCategoryBusiness);
    return true;
}

bool Window1::_CategoryDev_Action()
{
    mCategorieSelectionnee = kCategoryDevelopment;
    UpdateCategoryMenuChecks();
    launcherOfApplication().AppliquerFiltreCategorie(kCategoryDevelopment);
    return true;
}

bool Window1::_CategoryEducation_Action()
{
    mCategorieSelectionnee = kCategoryEducation;
    UpdateCategoryMenuChecks();
    launcherOfApplication().AppliquerFiltreCategorie(kCategoryEducation);
    return true;
}

bool Window1::_CategoryNews_Action()
{
    mCategorieSelectionnee = kCategoryNews;
    UpdateCategoryMenuChecks();
    launcherOfApplication().AppliquerFiltreCategorie(kCategoryNews);
    return true;
}

bool Window1::_CategoryMisc_Action()
{
    mCategorieSelectionnee = kCategoryOthers;
    UpdateCategoryMenuChecks();
    launcherOfApplication().AppliquerFiltreCategorie(kCategoryOthers);
    return true;
}

void Window1::UpdateCategoryMenuChecks()
{
    ClearFilterMenuChecks();
    SetCheckMark(CategorySubItem(), false);
    // Each accessor is reached in menu order, so a missing item stops the
    // walk with the marks before it already set.
    const std::pair<QAction* (Window1::*)(), qint64> items[] = {
        {&Window1::CategoryGame, kCategoryGames},
        {&Window1::CategoryProductivity, kCategoryProductivity},
        {&Window1::CategoryCreativity, kCategoryCreativity},
        {&Window1::CategorySocialNetwork, kCategorySocial},
        {&Window1::CategoryUtilities, kCategoryUtilities},
        {&Window1::CategoryBusiness, kCategoryBusiness},
        {&Window1::CategoryDev, kCategoryDevelopment},
        {&Window1::CategoryEducation, kCategoryEducation},
        {&Window1::CategoryNews, kCategoryNews},
        {&Window1::CategoryMisc, kCategoryOthers},
    };
    for (const auto& [accessor, code] : items)
        SetCheckMark((this->*accessor)(), code == mCategorieSelectionnee);
}

void Window1::AppliquerFiltreCategorie(qint64 categorie)
{
    toutesLesApps.clear();
    for (const AppInfoRef& app : toutesLesAppsOriginales) {
        if (EstAppMasquee(app->chemin))
            continue;
        if (app->categorieApp == categorie)
            toutesLesApps.push_back(app);
    }
    AfficherNouvelleVue();
}
