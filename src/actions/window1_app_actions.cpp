#include "launcher/window1.h"

#include "platform/errors.h"
#include "platform/file_items.h"
#include "platform/file_manager.h"
#include "platform/system_log.h"
#include "platform/workspace.h"

#include <QFileInfo>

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
    if (!app || app->chemin.isEmpty())
        return;
    const QString bundle = existingBundle(app->chemin);
    if (bundle.isEmpty()) {
        SystemLogWrite(QStringLiteral("Application introuvable: ") + app->chemin);
        return;
    }
    try {
        const platform::CommandResult result = fileManager().showItemProperties(bundle);
        if (result.exitCode != 0)
            SystemLogWrite(QStringLiteral("Erreur AppleScript pour ") + app->nom + QStringLiteral(": ")
                           + result.output);
        else
            SystemLogWrite(QStringLiteral("Infos affichées pour: ") + app->nom);
    } catch (const MoxelError& error) {
        SystemLogWrite(QStringLiteral("Erreur infos pour ") + app->nom + QStringLiteral(": ") + error.message());
    }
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
    if (!app || app->chemin.isEmpty())
        return;
    const QString bundle = existingBundle(app->chemin);
    if (bundle.isEmpty()) {
        SystemLogWrite(QStringLiteral("Application introuvable: ") + app->chemin);
        return;
    }
    try {
        const QString aliasName = app->nom + QStringLiteral(" alias");
        const platform::CommandResult result = fileManager().makeDesktopAlias(bundle, aliasName);
        if (result.exitCode != 0)
            SystemLogWrite(QStringLiteral("Erreur création alias pour ") + app->nom + QStringLiteral(": ")
                           + result.output);
        else
            SystemLogWrite(QStringLiteral("Alias créé sur le Bureau pour: ") + app->nom);
    } catch (const MoxelError& error) {
        SystemLogWrite(QStringLiteral("Erreur alias pour ") + app->nom + QStringLiteral(": ") + error.message());
    }
}
