#include "launcher/window1.h"

#include "catalogue/icon_render_threads.h"
#include "catalogue/info_plist.h"
#include "launcher/page_grid.h"
#include "platform/desktop/screen.h"
#include "platform/property_lists/bundle_info.h"
#include "platform/system/application_folders.h"
#include "platform/system/file_items.h"
#include "platform/system/system_log.h"
#include "text/search_folding.h"

#include <QFileInfo>

#include <exception>
#include <optional>

namespace {

// One child of a folder between its preparation and its publication.
struct ScannedChild {
    QStringList lines;                              // its log lines, held until it is published
    QString name;                                   // the bundle's file name, for the log
    std::optional<size_t> icon;                     // its icon's ticket, for a bundle
    AppInfoRef app;                                 // the record, unless the step dropped it
};

// Holds the log lines written while it lives.
class HeldLog final : public platform::SystemLog {
public:
    explicit HeldLog(QStringList& lines) : lines_(lines), scope_(*this) {}
    void write(const QString& line) override { lines_.append(line); }

private:
    QStringList& lines_;
    platform::ScopedService<platform::SystemLog> scope_;
};

QString failureLine(const QString& name, const std::exception& error)
{
    return QStringLiteral("Erreur lors du chargement de l'icône pour : ") + name + QStringLiteral(" - ")
           + QString::fromUtf8(error.what());
}

// The listed child with aliases resolved, when it is an application bundle;
// empty when it is passed over.
QString bundleToScan(platform::FileItems& items, const QString& listed)
{
    try {
        const QString resolved = items.resolveAlias(listed);
        if (resolved.isEmpty()) {
            SystemLogWrite(QStringLiteral("Alias non résolu ignoré: ") + QFileInfo(listed).fileName());
            return QString();
        }
        const QFileInfo child(resolved);
        if (!child.exists() || !child.isDir() || !NommeCommeBundle(child.fileName()))
            return QString();
        return child.absoluteFilePath();
    } catch (const std::exception& error) {
        SystemLogWrite(QStringLiteral("Élément ignoré: ") + QFileInfo(listed).fileName() + QStringLiteral(" - ")
                       + QString::fromUtf8(error.what()));
        return QString();
    }
}

// Publishes a prepared child: its icon first, as the step begins with it,
// then the lines of the rest of the step, then the record.
void publish(ScannedChild& entry, IconRenders& icons, AppList& list)
{
    if (entry.icon) {
        Picture icon;
        try {
            icon = icons.take(*entry.icon);
        } catch (const std::exception& error) {
            SystemLogWrite(failureLine(entry.name, error)); // the step ended at its icon
            return;
        }
        if (entry.app)
            entry.app->icone = std::move(icon);
    }
    for (const QString& line : std::as_const(entry.lines))
        SystemLogWrite(line);
    if (entry.app)
        list.push_back(std::move(entry.app));
}

} // namespace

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

    nombrePages = page_grid::PageCountAtLeastOne(static_cast<qint64>(toutesLesApps.size()), mNombreLignes,
                                                 mNombreColonnes);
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

    platform::BundleInfo& bundleInfo = platform::use<platform::BundleInfo>();
    const double pixelRatio = platform::use<platform::Screens>().mainScreenPixelRatio();
    IconRenders icons;

    // The per-application step, but for its icon, which renders on another
    // thread meanwhile. Its log lines are held in the entry.
    const auto prepare = [&](ScannedChild& entry, const QString& child) {
        entry.name = QFileInfo(child).fileName();
        // The identifier, the icon file and the category come from one read
        // of the Info.plist; the icon needs its file before it can start.
        const InfoPlistLu info = LireInfoPlist(child);
        std::optional<platform::BundleDeclarations> declared;
        std::exception_ptr declarationsFailure;
        try {
            declared = bundleInfo.declarations(child, info.texte);
        } catch (const std::exception&) {
            declarationsFailure = std::current_exception();
        }
        entry.icon = icons.ask(child, declared ? std::optional(declared->iconFile) : std::nullopt, tailleIconePoints,
                               pixelRatio);
        try {
            auto app = std::make_shared<AppInfo>();
            app->nom = items.displayName(child);
            app->nomPlie = PlierPourRecherche(app->nom);
            app->chemin = child;
            app->estSysteme = estSysteme;
            if (declarationsFailure)
                std::rethrow_exception(declarationsFailure);
            app->bundleIdentifier = declared->identifier;
            app->categorieString =
                CategorieDuInfoPlist(child, info, [&] { return LireCategorieAvecPlutil(info, child); });
            app->categorieApp = GetCategorieFromPlist(app->categorieString);
            if (estSysteme)
                app->typeApp = kTypeAppleSystem;
            else
                app->typeApp = EstAppMacAppStore(app->chemin) ? kTypeMacAppStore : kTypeThirdParty;
            if (EstAppMasquee(app->chemin)) {
                SystemLogWrite(QStringLiteral("App masquée ignorée: ") + entry.name);
                return;
            }
            entry.app = std::move(app);
        } catch (const std::exception& error) {
            SystemLogWrite(failureLine(entry.name, error));
        }
    };

    // Children are prepared in turn while their icons render, then published
    // in scan order with their log lines, as if each had been done whole
    // before the next.
    std::vector<ScannedChild> scanned(size_t(children.size()));
    for (qsizetype i = 0; i < children.size(); ++i) {
        const HeldLog held(scanned[size_t(i)].lines);
        const QString child = bundleToScan(items, children[i]);
        if (!child.isEmpty())
            prepare(scanned[size_t(i)], child);
    }
    for (ScannedChild& entry : scanned)
        publish(entry, icons, toutesLesApps);
}
