#include "launcher/window1.h"

#include "platform/core/errors.h"
#include "platform/desktop/file_manager.h"
#include "platform/desktop/workspace.h"
#include "platform/system/file_items.h"
#include "platform/system/system_log.h"

#include <QFileInfo>
#include <functional>

// The actions of the icon context menu. Each reports only to the system log;
// paths reach the file manager as values, so no character of a path or a
// name can change what is asked.

namespace {

platform::FileManager& fileManager()
{
    return platform::use<platform::FileManager>();
}

// The bundle behind the record's path, aliases followed; empty when nothing is there.
QString existingBundle(const QString& chemin)
{
    const QString resolved = platform::use<platform::FileItems>().resolveAlias(chemin);
    if (resolved.isEmpty() || !QFileInfo::exists(resolved))
        return QString();
    return resolved;
}

// A request on the record's bundle whose outcome is logged: nothing without
// a path, the missing bundle named, then success, failure with the request's
// output, or the error raised.
void runReportedRequest(const AppInfoRef& app, const QString& doneLine, const QString& failedLine,
                        const QString& raisedLine,
                        const std::function<platform::CommandResult(const QString& bundle)>& request)
{
    if (!app || app->chemin.isEmpty())
        return;
    const QString bundle = existingBundle(app->chemin);
    if (bundle.isEmpty()) {
        SystemLogWrite(QStringLiteral("Application introuvable: ") + app->chemin);
        return;
    }
    try {
        const platform::CommandResult result = request(bundle);
        if (result.exitCode != 0)
            SystemLogWrite(failedLine + app->nom + QStringLiteral(": ") + result.output);
        else
            SystemLogWrite(doneLine + app->nom);
    } catch (const MoxelError& error) {
        SystemLogWrite(raisedLine + app->nom + QStringLiteral(": ") + error.message());
    }
}

} // namespace

void Window1::OuvrirApplication(const AppInfoRef& app)
{
    if (!app)
        return;
    if (QFileInfo::exists(app->chemin))
        platform::use<platform::Workspace>().openWithActivation(app->chemin);
}

void Window1::AfficherDansFinder(const AppInfoRef& app)
{
    if (!app)
        return;
    try {
        fileManager().revealItem(app->chemin);
    } catch (const MoxelError& error) {
        SystemLogWrite(QStringLiteral("Erreur Finder: ") + error.message());
        const QString bundle = existingBundle(app->chemin);
        if (bundle.isEmpty()) {
            SystemLogWrite(QStringLiteral("Le fichier n'existe pas pour le fallback."));
            return;
        }
        platform::use<platform::Workspace>().openWithActivation(QFileInfo(bundle).absolutePath());
    }
}

void Window1::ShowAppInfo(const AppInfoRef& app)
{
    runReportedRequest(app, QStringLiteral("Infos affichées pour: "), QStringLiteral("Erreur AppleScript pour "),
                       QStringLiteral("Erreur infos pour "),
                       [](const QString& bundle) { return fileManager().showItemProperties(bundle); });
}

void Window1::AfficherQuickLook(const AppInfoRef& app)
{
    if (!app)
        return;
    try {
        fileManager().previewItem(app->chemin);
    } catch (const MoxelError& error) {
        SystemLogWrite(QStringLiteral("Erreur QuickLook: ") + error.message());
    }
}

void Window1::CreerAlias(const AppInfoRef& app)
{
    runReportedRequest(app, QStringLiteral("Alias créé sur le Bureau pour: "),
                       QStringLiteral("Erreur création alias pour "), QStringLiteral("Erreur alias pour "),
                       [app](const QString& bundle) {
                           return fileManager().makeDesktopAlias(bundle, app->nom + QStringLiteral(" alias"));
                       });
}
