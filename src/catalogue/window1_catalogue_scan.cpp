#include "launcher/window1.h"

#include "catalogue/module_icones.h"
#include "platform/application_folders.h"
#include "platform/bundle_info.h"
#include "platform/file_items.h"
#include "platform/system_log.h"

#include <QFileInfo>

#include <cmath>

void Window1::LoadApplicationsGrid(qint64 lignes, qint64 colonnes)
{
    mNombreLignes = lignes;
    mNombreColonnes = colonnes;
    apps.clear();
    toutesLesApps.clear();
    toutesLesAppsOriginales.clear();

    platform::ApplicationFolders& folders = platform::use<platform::ApplicationFolders>();
    const QString systemFolder = folders.systemApplicationsFolder();
    if (QFileInfo::exists(systemFolder)) {
        SystemLogWrite(QStringLiteral("Chargement apps système..."));
        ChargerApplicationsDossier(systemFolder, true);
        SystemLogWrite(QStringLiteral("Apps système: ") + QString::number(toutesLesApps.size()));
    }

    const QString applicationsFolder = folders.applicationsFolder();
    if (!applicationsFolder.isEmpty() && QFileInfo::exists(applicationsFolder)) {
        SystemLogWrite(QStringLiteral("Chargement apps utilisateur..."));
        const qsizetype before = qsizetype(toutesLesApps.size());
        ChargerApplicationsDossier(applicationsFolder, false);
        SystemLogWrite(QStringLiteral("Apps utilisateur ajoutées: ") + QString::number(qsizetype(toutesLesApps.size()) - before));
    }

    SystemLogWrite(QStringLiteral("Total apps chargées: ") + QString::number(toutesLesApps.size()));
    toutesLesAppsOriginales.insert(toutesLesAppsOriginales.end(), toutesLesApps.begin(), toutesLesApps.end());
    SystemLogWrite(QStringLiteral("Sauvegarde: ") + QString::number(toutesLesAppsOriginales.size()) + QStringLiteral(" apps"));

    // A grid without cells (a damaged setting) shows everything on one page
    // rather than an endless page count.
    const qint64 cells = mNombreLignes * mNombreColonnes;
    nombrePages = cells > 0 ? qint64(std::ceil(double(toutesLesApps.size()) / double(cells))) : 1;
    if (nombrePages == 0)
        nombrePages = 1;
    pageActuelle = 0;
    AfficherPage(0);
}

void Window1::ChargerApplicationsDossier(const QString& dossier, bool estSysteme)
{
    platform::FileItems& items = platform::use<platform::FileItems>();
    QStringList children;
    try {
        children = items.children(dossier);
    } catch (const std::exception& error) {
        SystemLogWrite(QStringLiteral("Erreur lecture dossier ") + dossier + QStringLiteral(": ")
                       + QString::fromUtf8(error.what()));
        return;
    }

    for (const QString& listed : children) {
        QFileInfo child;
        try {
            const QString resolved = items.resolveAlias(listed);
            if (resolved.isEmpty()) {
                SystemLogWrite(QStringLiteral("Alias non résolu ignoré: ") + QFileInfo(listed).fileName());
                continue;
            }
            child = QFileInfo(resolved);
            if (!child.exists())
                continue;
            if (!child.isDir() || !child.fileName().endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
                continue;
        } catch (const std::exception& error) {
            SystemLogWrite(QStringLiteral("Élément ignoré: ") + QFileInfo(listed).fileName() + QStringLiteral(" - ")
                           + QString::fromUtf8(error.what()));
            continue;
        }

        try {
            auto app = std::make_shared<AppInfo>();
            app->icone = ModuleIcones::ChargerIconeOriginale(child.absoluteFilePath(), tailleIconePoints);
            app->nom = items.displayName(child.absoluteFilePath());
            app->chemin = child.absoluteFilePath();
            app->estSysteme = estSysteme;
            app->bundleIdentifier = platform::use<platform::BundleInfo>().bundleIdentifier(app->chemin);
            app->categorieString = LireCategorieApplication(app->chemin);
            app->categorieApp = GetCategorieFromPlist(app->categorieString);
            if (estSysteme)
                app->typeApp = kTypeAppleSystem;
            else
                app->typeApp = EstAppMacAppStore(app->chemin) ? kTypeMacAppStore : kTypeThirdParty;
            if (EstAppMasquee(app->chemin)) {
                SystemLogWrite(QStringLiteral("App masquée ignorée: ") + child.fileName());
                continue;
            }
            toutesLesApps.push_back(std::move(app));
        } catch (const std::exception& error) {
            SystemLogWrite(QStringLiteral("Erreur lors du chargement de l'icône pour : ") + child.fileName()
                           + QStringLiteral(" - ") + QString::fromUtf8(error.what()));
        }
    }
}
