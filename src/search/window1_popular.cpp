#include "launcher/window1.h"

#include "app/moxel.h"
#include "catalogue/module_app_usage.h"
#include "platform/desktop/message_dialogs.h"
#include "platform/desktop/url_opener.h"
#include "widgets/menu_check_mark.h"

#include <QStringList>

// The most-used view: launch counts need Full Disk Access, so without it the
// user is told how to grant it instead.

namespace {

const char kFullDiskAccessPane[] = "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles";

platform::MessageDialogRequest fullDiskAccessRequest()
{
    platform::MessageDialogRequest request;
    request.title = QStringLiteral("Accès complet au disque requis");
    request.message = QStringLiteral("Cette fonctionnalité nécessite l'autorisation « Accès complet au disque ».");
    request.explanation = QStringList{
        QStringLiteral("Pour l'activer :"),
        QString(),
        QStringLiteral("1. Ouvrez Réglages Système > Confidentialité et sécurité > Accès complet au disque"),
        QStringLiteral("2. Activez Moxel dans la liste"),
        QStringLiteral("3. Relancez Moxel si nécessaire"),
    }.join(QLatin1Char('\n'));
    request.iconType = 1;
    request.actionCaption = QStringLiteral("Ouvrir les réglages");
    request.cancelVisible = true;
    request.cancelCaption = QStringLiteral("Plus tard");
    return request;
}

} // namespace

bool Window1::_FilterPopularApps_Action()
{
    if (App().HasFullDiskAccess()) {
        ClearFilterMenuChecks();
        ClearCategoryMenuChecks();
        mCategorieSelectionnee = -1;
        SetCheckMark(FilterPopularApps(), true);
        ModuleAppUsage::DisplayPopularApps();
        return true;
    }
    const platform::DialogButton answer =
        platform::use<platform::MessageDialogs>().showModal(fullDiskAccessRequest());
    if (answer == platform::DialogButton::Action)
        platform::use<platform::UrlOpener>().openUrl(QString::fromLatin1(kFullDiskAccessPane));
    return true;
}

void Window1::AfficherAppsPopulaires(const AppList& populaires)
{
    toutesLesApps.clear();
    toutesLesApps.insert(toutesLesApps.end(), populaires.begin(), populaires.end());
    AfficherNouvelleVue();
}
