#include "launcher/window1.h"

#include "launcher/page_grid.h"
#include "platform/desktop/workspace.h"
#include "platform/system/clock.h"
#include "platform/system/system_log.h"
#include "widgets/canvas.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// The first item whose cell holds the point, or none.
AppInfoRef itemAt(const AppList& items, qint64 x, qint64 y)
{
    for (const AppInfoRef& item : items) {
        if (page_grid::CellOf(*item).contains(x, y))
            return item;
    }
    return nullptr;
}

bool bundleExists(const AppInfo& app)
{
    return !app.chemin.isEmpty() && QFileInfo::exists(app.chemin);
}

} // namespace

bool Window1::Canvas1_MouseDown(qint64 x, qint64 y)
{
    Canvas* canvas = Canvas1();
    if (canvas->isContextualClick())
        return false;

    // The badge is only there to press while its item is shown: after a page
    // turn by the wheel the remembered item may belong to another page.
    const bool hoveredShown =
        appSurvolActuelle && std::find(apps.begin(), apps.end(), appSurvolActuelle) != apps.end();
    if (hoveredShown
        && page_grid::BadgeSquare(*appSurvolActuelle, tailleIconePoints).contains(x, y)) {
        const AppInfoRef hovered = appSurvolActuelle;
        SystemLogWrite(QStringLiteral("Clic sur image pastille de: ") + hovered->nom);
        ToggleMasquerApplication(hovered);
        return true;
    }

    if (nombrePages >= 2 && !mModeRecherche) {
        const page_grid::PageDots dots = page_grid::PageDotsFor(
            nombrePages, tailleIconePoints, canvas->width(), canvas->height());
        if (dots.top <= y && y <= dots.top + 2 * dots.m) {
            for (qint64 j = 0; j < dots.count; ++j) {
                if (dots.dot(j).contains(x, y)) {
                    SystemLogWrite(QStringLiteral("Clic sur point page ") + QString::number(j + 1)
                                   + QStringLiteral(" (adaptatif)"));
                    AfficherPage(j);
                    return true;
                }
            }
        }
    }

    // While an item has the keyboard focus, a press anywhere launches it.
    if (mFocusActif && mIndexFocus >= 0 && mIndexFocus < static_cast<qint64>(apps.size())) {
        const AppInfoRef focused = apps[static_cast<size_t>(mIndexFocus)];
        if (bundleExists(*focused)) {
            LancerApplication(focused);
            return true;
        }
    }

    for (const AppInfoRef& item : apps) {
        if (page_grid::CellOf(*item).contains(x, y) && bundleExists(*item)) {
            // Launching rebuilds the shown items: hold on to this one.
            const AppInfoRef pressed = item;
            LancerApplication(pressed);
            return true;
        }
    }

    if (Shared()->mNSSwitch1State)
        return false;
    FermetureSecurisee();
    return true;
}

void Window1::LancerApplication(const AppInfoRef& app)
{
    // Nothing tests the outcome of the launch.
    platform::use<platform::Workspace>().openWithActivation(app->chemin);
    AfficherPage(pageActuelle);
    if (!Shared()->mNSSwitch1State)
        FermetureSecurisee();
}

void Window1::Canvas1_MouseMove(qint64 x, qint64 y)
{
    const AppInfoRef hovered = itemAt(apps, x, y);
    if (hovered != appSurvolActuelle) {
        appSurvolActuelle = hovered;
        Canvas1()->update();
    }
    setCursor(hovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool Window1::Event_MouseWheel(qint64, qint64, qint64 deltaX, qint64)
{
    const double now = platform::use<platform::Clock>().microseconds() / 1000000.0;
    // One page at most every 0.3 s: a swipe sends many events.
    if (now - mDernierScrollTime < 0.3)
        return true;
    if (deltaX == 0)
        return false;
    if (deltaX > 0)
        PageSuivante();
    else
        PagePrecedente();
    mDernierScrollTime = now;
    return true;
}
