#include "launcher/window1.h"

#include "launcher/page_grid.h"
#include "platform/system/system_log.h"
#include "widgets/canvas.h"

void Window1::InitialiserAffichageAdaptatif()
{
    const page_grid::Cell cell = page_grid::CellForWindow(width(), height(), mNombreLignes, mNombreColonnes);
    tailleIconePoints = cell.side;
    espacementPoints = cell.gap;
}

void Window1::AfficherPage(qint64 page)
{
    DropKeyboardFocus();
    if (mModeRecherche)
        return;

    if (page < 0)
        page = 0;
    if (page >= nombrePages)
        page = nombrePages - 1;
    pageActuelle = page;

    apps.clear();
    Canvas* canvas = Canvas1();
    if (toutesLesApps.empty()) {
        canvas->update();
        SystemLogWrite(QStringLiteral("Aucune app à afficher"));
        return;
    }

    const page_grid::Range shown =
        page_grid::PageItems(static_cast<qint64>(toutesLesApps.size()), mNombreLignes, mNombreColonnes, page);
    const page_grid::Cell cell{tailleIconePoints, espacementPoints};
    const page_grid::Point origin = page_grid::PageOrigin(canvas->width(), canvas->height(), mNombreLignes,
                                                          mNombreColonnes, cell, RATIO_OR_HAUT);
    if (!shown.empty()) {
        for (qint64 i = shown.first; i <= shown.last; ++i) {
            const qint64 onPage = i - shown.first;
            const page_grid::Point corner = page_grid::CellCorner(origin, cell, onPage, mNombreColonnes);
            AppInfoRef copy = page_grid::PageCopy(*toutesLesApps[static_cast<size_t>(i)], corner, cell.side);
            SystemLogWrite(QStringLiteral("🔍 POSITION - Icône ") + QString::number(i)
                           + QStringLiteral(": x=") + QString::number(copy->x)
                           + QStringLiteral(" (colonne=") + QString::number(page_grid::ColumnOf(onPage, mNombreColonnes))
                           + QStringLiteral(")"));
            apps.push_back(std::move(copy));
        }
    }
    canvas->update();
}

void Window1::CalculerDimensionsCanvas()
{
    // An empty list, or a grid without a cell, holds no page at all.
    nombrePages = page_grid::PageCount(static_cast<qint64>(toutesLesApps.size()), mNombreLignes, mNombreColonnes);
    if (pageActuelle >= nombrePages)
        pageActuelle = nombrePages - 1;
    if (pageActuelle < 0)
        pageActuelle = 0;
}
