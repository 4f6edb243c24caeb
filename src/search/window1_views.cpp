#include "launcher/window1.h"

#include "catalogue/recent_apps_helper.h"
#include "launcher/page_grid.h"
#include "platform/system/system_log.h"
#include "widgets/canvas.h"
#include "widgets/menu_check_mark.h"

// The view filters: all applications, the three kinds, and the recently used
// ones. Each view holds the catalogue's own records, in catalogue order.

namespace {

enum ViewFilterCode : qint64 {
    kViewAll = 0,
    kViewAppleSystem = 1,
    kViewMacAppStore = 2,
    kViewThirdParty = 3,
    kViewRecent = 10,
};

bool isRecent(const AppInfo& app, const QList<RecentAppsHelper::RecentEntry>& recents)
{
    for (const RecentAppsHelper::RecentEntry& entry : recents) {
        const auto path = entry.constFind(QStringLiteral("Path"));
        if (path == entry.constEnd())
            continue;
        if (QString::compare(path.value(), app.chemin, Qt::CaseInsensitive) == 0) {
            SystemLogWrite(QStringLiteral("App récente trouvée: ") + app.nom);
            return true;
        }
    }
    return false;
}

// The handlers of views 0 to 3. Their own item is looked up after the marks
// are cleared, so a missing item stops them with the marks already cleared.
bool chooseView(Window1& window, QAction* (Window1::*item)(), qint64 code)
{
    window.ClearFilterMenuChecks();
    window.ClearCategoryMenuChecks();
    window.mCategorieSelectionnee = -1;
    SetCheckMark((window.*item)(), true);
    window.AppliquerFiltre(code);
    return true;
}

} // namespace

bool Window1::_FilterAllApps_Action()
{
    return chooseView(*this, &Window1::FilterAllApps, kViewAll);
}

bool Window1::_FilterSysAppleApps_Action()
{
    return chooseView(*this, &Window1::FilterSysAppleApps, kViewAppleSystem);
}

bool Window1::_FilterMASApps_Action()
{
    return chooseView(*this, &Window1::FilterMASApps, kViewMacAppStore);
}

bool Window1::_FilterOthers_Action()
{
    return chooseView(*this, &Window1::FilterOthers, kViewThirdParty);
}

bool Window1::_FilterRecentsApps_Action()
{
    ClearFilterMenuChecks();
    ClearCategoryMenuChecks();
    SetCheckMark(FilterRecentsApps(), true);
    mCategorieSelectionnee = -1;
    // The recent view is shown as a page even during a search; the field
    // keeps its text and its clear badge.
    mModeRecherche = false;
    AppliquerFiltre(kViewRecent);
    return true;
}

void Window1::AppliquerFiltre(qint64 filtre)
{
    apps.clear();
    Canvas1()->update();
    toutesLesApps.clear();

    QList<RecentAppsHelper::RecentEntry> recents;
    if (filtre == kViewRecent) {
        recents = RecentAppsHelper::GetRecentApplicationsNative();
        SystemLogWrite(QStringLiteral("Applications récentes trouvées: ") + QString::number(recents.size()));
    }

    for (const AppInfoRef& app : toutesLesAppsOriginales) {
        if (EstAppMasquee(app->chemin))
            continue;
        bool keep = false;
        switch (filtre) {
        case kViewAll:
            keep = true;
            break;
        case kViewAppleSystem:
        case kViewMacAppStore:
        case kViewThirdParty:
            keep = app->typeApp == filtre;
            break;
        case kViewRecent:
            keep = isRecent(*app, recents);
            break;
        default:
            break;
        }
        if (keep)
            toutesLesApps.push_back(app);
    }

    SystemLogWrite(QStringLiteral("Apps après filtrage: ") + QString::number(toutesLesApps.size()));
    AfficherNouvelleVue();
    SystemLogWrite(QStringLiteral("=== FIN AppliquerFiltre - Page 1/") + QString::number(nombrePages)
                   + QStringLiteral(" ==="));
}

void Window1::AfficherNouvelleVue()
{
    nombrePages = page_grid::PageCountAtLeastOne(static_cast<qint64>(toutesLesApps.size()), mNombreLignes,
                                                 mNombreColonnes);
    pageActuelle = 0;
    AfficherPage(0);
    // During a search the page is not shown: show the new view's matches for
    // the text in the field instead of leaving the previous ones.
    if (mModeRecherche) {
        FiltrerEtAfficherRecherche(mTextRecherche);
        if (apps.size() > 1) {
            mFocusActif = false;
            mIndexFocus = -1;
        }
        // The page display dropped the focus ring unpainted: a new view is
        // repainted whole.
        Canvas1()->update();
    }
}

void Window1::ClearFilterMenuChecks()
{
    for (QAction* item : {FilterAllApps(), FilterSysAppleApps(), FilterMASApps(), FilterOthers(),
                          FilterPopularApps(), FilterRecentsApps(), mnuFilterMaskedApps()})
        SetCheckMark(item, false);
}

void Window1::ClearCategoryMenuChecks()
{
    for (QAction* item : {CategorySubItem(), CategoryGame(), CategoryProductivity(), CategoryCreativity(),
                          CategorySocialNetwork(), CategoryUtilities(), CategoryBusiness(), CategoryDev(),
                          CategoryEducation(), CategoryNews(), CategoryMisc()})
        SetCheckMark(item, false);
}
