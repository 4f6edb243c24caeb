#include "launcher/window1.h"

#include "launcher/canvas_geometry.h"
#include "platform/system/system_log.h"
#include "widgets/canvas.h"

#include <algorithm>

using canvas_geometry::Trunc;

namespace {

struct CellSize {
    qint64 side;
    double gapRatio;
};

CellSize cellSizeForWidth(qint64 windowWidth)
{
    if (windowWidth >= 2000)
        return {140, 0.5};
    if (windowWidth >= 1600)
        return {105, 0.55};
    if (windowWidth >= 1400)
        return {95, 0.6};
    return {85, 0.6};
}

// Width or height of `count` cells with their gaps.
qint64 gridExtent(qint64 count, qint64 side, qint64 gap)
{
    return count * side + (count - 1) * gap;
}

} // namespace

void Window1::InitialiserAffichageAdaptatif()
{
    const qint64 W = width();
    const qint64 H = height();
    const CellSize cell = cellSizeForWidth(W);
    qint64 s = cell.side;
    qint64 g = Trunc(s * cell.gapRatio);

    const qint64 GW = gridExtent(mNombreColonnes, s, g);
    const qint64 GH = gridExtent(mNombreLignes, s, g);
    const qint64 AW = W - 80;
    const qint64 AH = H - 140;

    // Only a grid that does not fit shrinks. A grid of no row or no column has
    // no extent to divide by in that direction, and a window smaller than its
    // margins gets cells of nothing rather than of a negative size.
    double f = 1.0;
    if (GW > 0 && AW < GW)
        f = std::min(f, static_cast<double>(AW) / GW);
    if (GH > 0 && AH < GH)
        f = std::min(f, static_cast<double>(AH) / GH);
    if (f < 1.0) {
        f = std::max(f, 0.0);
        s = Trunc(s * f);
        g = Trunc(g * f);
    }
    tailleIconePoints = s;
    espacementPoints = g;
}

void Window1::AfficherPage(qint64 page)
{
    mFocusActif = false;
    mIndexFocus = -1;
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

    const qint64 R = mNombreLignes;
    const qint64 C = mNombreColonnes;
    const qint64 pageSize = R * C;
    const qint64 first = pageSize * page;
    const qint64 lastIndex = static_cast<qint64>(toutesLesApps.size()) - 1;
    const qint64 last = std::min(first + pageSize - 1, lastIndex);

    const qint64 s = tailleIconePoints;
    const qint64 g = espacementPoints;
    const qint64 GW = gridExtent(C, s, g);
    const qint64 GH = gridExtent(R, s, g);
    const qint64 canvasWidth = canvas->width();
    const qint64 canvasHeight = canvas->height();

    const qint64 startX = std::max(Trunc((canvasWidth - GW) / 2.0), g);
    const qint64 top = canvasWidth < 2000 ? 90 : 75;
    const qint64 startY =
        std::max(top + Trunc((canvasHeight - top - 50 - GH) * RATIO_OR_HAUT), top);

    if (first >= 0 && first <= last) {
        qint64 column = 0;
        qint64 row = 0;
        for (qint64 i = first; i <= last; ++i) {
            const AppInfo& source = *toutesLesApps[static_cast<size_t>(i)];
            auto copy = std::make_shared<AppInfo>();
            copy->icone = source.icone;
            copy->nom = source.nom;
            copy->nomPlie = source.nomPlie;
            copy->chemin = source.chemin;
            copy->typeApp = source.typeApp;
            copy->estSysteme = source.estSysteme;
            copy->x = startX + column * (s + g);
            SystemLogWrite(QStringLiteral("🔍 POSITION - Icône ") + QString::number(i)
                           + QStringLiteral(": x=") + QString::number(copy->x)
                           + QStringLiteral(" (colonne=") + QString::number(column)
                           + QStringLiteral(")"));
            copy->y = startY + row * (s + g);
            copy->largeur = s;
            copy->hauteur = s;
            apps.push_back(std::move(copy));
            if (++column == C) {
                column = 0;
                ++row;
            }
        }
    }
    canvas->update();
}

void Window1::CalculerDimensionsCanvas()
{
    const qint64 pageSize = mNombreLignes * mNombreColonnes;
    const qint64 count = static_cast<qint64>(toutesLesApps.size());
    // A grid without a cell holds no page at all.
    nombrePages = pageSize > 0 ? (count + pageSize - 1) / pageSize : 0;
    if (pageActuelle >= nombrePages)
        pageActuelle = nombrePages - 1;
    if (pageActuelle < 0)
        pageActuelle = 0;
}
