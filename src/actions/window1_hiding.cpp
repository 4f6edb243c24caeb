#include "launcher/window1.h"

#include "actions/hidden_path_key.h"
#include "catalogue/icon_rendering.h"
#include "platform/core/file_stamp.h"
#include "platform/desktop/keyboard_state.h"
#include "platform/desktop/screen.h"
#include "platform/system/file_items.h"
#include "platform/system/hidden_flag.h"
#include "text/search_folding.h"
#include "widgets/canvas.h"
#include "widgets/menu_check_mark.h"

#include <QAction>
#include <QPair>
#include <QSet>
#include <algorithm>
#include <optional>

// Hiding and unhiding an application, and the view of the hidden ones. The
// launcher's list is what hides an application; the file manager's hidden
// mark follows it.

namespace {

constexpr qint64 kViewAll = 0;

// Removes the last item whose path is `chemin`, if any.
void retirerDernier(AppList& liste, const QString& chemin)
{
    for (auto it = liste.rbegin(); it != liste.rend(); ++it) {
        if (*it && SameHiddenPath((*it)->chemin, chemin)) {
            liste.erase(std::next(it).base());
            return;
        }
    }
}

} // namespace

void Window1::ToggleMasquerApplication(const AppInfoRef& app)
{
    if (EstAppMasquee(app->chemin))
        DemasquerApplication(app);
    else
        MasquerApplication(app);
}

void Window1::MasquerApplication(const AppInfoRef& app)
{
    if (EstAppMasquee(app->chemin))
        return;
    const QString chemin = app->chemin;
    appsMasquees.append(chemin);
    SauvegarderAppsMasquees();
    platform::use<platform::HiddenFlag>().setHidden(chemin, true);

    // The page keeps its other cells where they are until the next page display.
    retirerDernier(apps, chemin);
    retirerDernier(toutesLesApps, chemin);
    appSurvolActuelle.reset();
    mIndexFocus = -1;
    mFocusActif = false;
    Canvas1()->update();
}

void Window1::DemasquerApplication(const AppInfoRef& app)
{
    const QString chemin = app->chemin;
    for (qsizetype i = appsMasquees.size() - 1; i >= 0; --i) {
        if (SameHiddenPath(appsMasquees.at(i), chemin)) {
            appsMasquees.removeAt(i);
            break;
        }
    }
    SauvegarderAppsMasquees();
    platform::use<platform::HiddenFlag>().setHidden(chemin, false);

    // An application hidden before start-up is not in the catalogue yet.
    const bool catalogue = std::any_of(toutesLesAppsOriginales.begin(), toutesLesAppsOriginales.end(),
                                       [&](const AppInfoRef& record) { return SameHiddenPath(record->chemin, chemin); });
    if (!catalogue) {
        toutesLesAppsOriginales.push_back(app);
        std::stable_sort(toutesLesAppsOriginales.begin(), toutesLesAppsOriginales.end(),
                         [this](const AppInfoRef& a, const AppInfoRef& b) { return ComparerAppsParNom(a, b) < 0; });
    }
    AppliquerFiltre(kViewAll);
}

void Window1::AfficherAppsDepuisChemins(const QStringList& chemins)
{
    toutesLesApps.clear();
    // Each record draws an icon, here on the main thread, so the view costs
    // what the bundles it finds cost, whatever the list says: only folders
    // named as the scan takes them (a list may name any file of the system),
    // and each bundle once, where the list first names it in any case,
    // spelling or link. Paths are compared only once their bundle is found:
    // a path naming none costs a look and no more. The list keeps them all.
    QSet<QString> shownPaths;
    QSet<QPair<quint64, quint64>> shownBundles;
    for (const QString& chemin : chemins) {
        // A bundle gone since it was hidden stays listed but is not shown.
        if (!NommeCommeBundle(chemin))
            continue;
        const std::optional<platform::FileStamp> stamp = platform::StampOf(chemin);
        if (!stamp || !stamp->folder)
            continue;
        const QString key = HiddenPathKey(chemin);
        const QPair<quint64, quint64> bundle(stamp->device, stamp->inode);
        if (shownPaths.contains(key) || shownBundles.contains(bundle))
            continue;
        shownPaths.insert(key);
        shownBundles.insert(bundle);
        auto app = std::make_shared<AppInfo>();
        app->icone = ModuleIcones::IconeDeFichier(chemin, tailleIconePoints,
                                                  platform::use<platform::Screens>().mainScreenPixelRatio());
        app->nom = platform::use<platform::FileItems>().displayName(chemin);
        app->nomPlie = PlierPourRecherche(app->nom);
        app->chemin = chemin;
        toutesLesApps.push_back(app);
    }
    AfficherNouvelleVue();
}

void Window1::TimerOptionKey_Action()
{
    if (mFermetureEnCours)
        return;
    QAction* item = mnuFilterMaskedApps();
    if (!item)
        return;
    const bool optionDown = platform::use<platform::KeyboardState>().optionKeyDown();
    if (optionDown && !OptionKeyWasPressed) {
        item->setVisible(true);
        OptionKeyWasPressed = true;
    } else if (!optionDown && OptionKeyWasPressed) {
        item->setVisible(false);
        OptionKeyWasPressed = false;
    }
}

bool Window1::_mnuFilterMaskedApps_Action()
{
    ClearFilterMenuChecks();
    ClearCategoryMenuChecks();
    mCategorieSelectionnee = -1;
    SetCheckMark(mnuFilterMaskedApps(), true);
    if (mNSSwitch2State)
        VerifierAuthentification(QStringLiteral("menu"));
    else
        AfficherAppsDepuisChemins(appsMasquees);
    return true;
}
