#include "launcher/window1.h"

#include "widgets/canvas.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

bool Window1::Canvas1_ConstructContextualMenu(QMenu* base, qint64 x, qint64 y)
{
    appContextuelle.reset();
    // All four edges belong to a cell; the first cell hit wins.
    const auto hit = std::find_if(apps.begin(), apps.end(), [x, y](const AppInfoRef& r) {
        return r->x <= x && x <= r->x + r->largeur && r->y <= y && y <= r->y + r->hauteur;
    });
    if (hit == apps.end())
        return false;
    appContextuelle = *hit;
    mIndexFocus = hit - apps.begin();
    mFocusActif = true;
    if (Canvas* canvas = Canvas1())
        canvas->update();

    static const char* const items[][2] = {
        {"Ouvrir", "open"},
        {"Afficher dans le Finder", "finder"},
        {"Lire les informations", "infos"},
        {"Coup d'œil", "quicklook"},
        {"Créer un alias", "alias"},
    };
    for (const auto& item : items) {
        QAction* action = base->addAction(QString::fromUtf8(item[0]));
        action->setData(QString::fromUtf8(item[1]));
    }
    return false;
}

bool Window1::Canvas1_ContextualMenuItemSelected(QAction* hitItem)
{
    if (!appContextuelle)
        return false;
    // Held here: the action may not drop the record it works on.
    const AppInfoRef app = appContextuelle;
    const QString tag = hitItem ? hitItem->data().toString() : QString();
    if (tag == QLatin1String("open"))
        OuvrirApplication(app);
    else if (tag == QLatin1String("finder"))
        AfficherDansFinder(app);
    else if (tag == QLatin1String("infos"))
        ShowAppInfo(app);
    else if (tag == QLatin1String("quicklook"))
        AfficherQuickLook(app);
    else if (tag == QLatin1String("alias"))
        CreerAlias(app);

    if (!Window1::Shared()->mNSSwitch1State)
        FermetureSecurisee();
    return true;
}
