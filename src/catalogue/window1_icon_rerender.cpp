#include "launcher/window1.h"

#include "catalogue/icon_render_threads.h"
#include "catalogue/icon_rendering.h"
#include "platform/desktop/screen.h"
#include "platform/system/system_log.h"

#include <QFileInfo>
#include <QSet>
#include <cmath>

namespace {

// Whether the icon was rendered for cells smaller than `side` points.
bool renderedSmallerThan(const Picture& icon, qint64 side)
{
    return icon && std::lround(icon->deviceIndependentSize().width()) < side;
}

} // namespace

// After a grid change has enlarged the cells: every icon rendered for
// smaller ones is rendered again at the new side, the catalogue's on the
// render threads. Smaller cells keep their icons, which are drawn downscaled.
void Window1::RendreIconesAgrandies()
{
    const qint64 side = tailleIconePoints;
    const double pixelRatio = platform::use<platform::Screens>().mainScreenPixelRatio();
    QSet<const AppInfo*> catalogue;
    IconRenders renders;
    std::vector<std::pair<AppInfoRef, size_t>> asked;
    for (const AppInfoRef& app : toutesLesAppsOriginales) {
        catalogue.insert(app.get());
        if (renderedSmallerThan(app->icone, side))
            asked.emplace_back(app, renders.ask(app->chemin, std::nullopt, side, pixelRatio));
    }
    for (auto& [app, ticket] : asked) {
        try {
            app->icone = renders.take(ticket);
        } catch (const std::exception& error) {
            // The icon drawn so far stays, logged as the scan logs it.
            SystemLogWrite(QStringLiteral("Erreur lors du chargement de l'icône pour : ") + QFileInfo(app->chemin).fileName()
                           + QStringLiteral(" - ") + QString::fromUtf8(error.what()));
        }
    }
    // The hidden view's records are its own, with the file's icon.
    for (const AppInfoRef& app : toutesLesApps) {
        if (!catalogue.contains(app.get()) && renderedSmallerThan(app->icone, side))
            app->icone = ModuleIcones::IconeDeFichier(app->chemin, side, pixelRatio);
    }
}
