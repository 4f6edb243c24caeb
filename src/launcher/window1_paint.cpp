#include "launcher/window1.h"

#include "launcher/page_grid.h"
#include "widgets/canvas.h"
#include "widgets/canvas_fonts.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QRegion>
#include <algorithm>

using page_grid::Trunc;

namespace {

const QColor kWhite(255, 255, 255);
const QColor kBadgeCross(85, 85, 85);
const QColor kOtherPageDot(128, 128, 128);
const QColor kFocusRing(0, 122, 255);

void setPen(QPainter& g, const QColor& colour, qreal width)
{
    QPen pen(colour);
    pen.setWidthF(width);
    g.setPen(pen);
}

QRectF toQRect(const page_grid::Rect& r)
{
    return QRectF(r.left, r.top, r.width, r.height);
}

qint64 textWidth(const QFont& font, const QString& text, QPaintDevice* device)
{
    return Trunc(QFontMetricsF(font, device).horizontalAdvance(text));
}

// The badge as drawn shapes, for when its picture could not be made.
void drawBadgeShapes(QPainter& g, const page_grid::Rect& square)
{
    g.setPen(Qt::NoPen);
    g.setBrush(kWhite);
    g.drawEllipse(toQRect(square));
    g.setBrush(Qt::NoBrush);
    setPen(g, kBadgeCross, 2);
    const qint64 q = Trunc(square.width / 4.0);
    const qint64 l = square.left, t = square.top, e = square.width;
    g.drawLine(QPointF(l + q, t + q), QPointF(l + e - q, t + e - q));
    g.drawLine(QPointF(l + e - q, t + q), QPointF(l + q, t + e - q));
    setPen(g, kBadgeCross, 1);
}


// What an item's painting may touch: its cell, its hide badge rising above
// it, and its title below it and past both sides; a line's height more
// covers what glyphs and antialiasing draw past their metrics, and the focus
// ring's pen past a small cell.
struct ItemExtents {
    ItemExtents(const QFont& titleFont, QPaintDevice* device, qint64 cellSide)
        : metrics(titleFont, device)
        , slack(metrics.height() + 2)
        , s(cellSide)
    {
    }

    // Its top and bottom, without measuring its title.
    std::pair<double, double> rows(const AppInfo& app) const
    {
        const page_grid::Rect square = page_grid::BadgeSquare(app, s);
        const qint64 baseline = page_grid::TitleBaseline(app, s);
        const double top = std::min({double(app.y), double(square.top), baseline - metrics.ascent()}) - slack;
        const double bottom = std::max(double(app.y + app.hauteur), baseline + metrics.descent()) + slack;
        return {top, bottom};
    }

    // The whole of it, its title `titleWidth` wide.
    QRect whole(const AppInfo& app, qint64 titleWidth) const
    {
        const auto [top, bottom] = rows(app);
        const qint64 titleLeft = page_grid::TitleLeft(app, titleWidth);
        const double left = std::min(app.x, titleLeft) - slack;
        const double right = std::max(app.x + app.largeur, titleLeft + titleWidth) + slack;
        return QRectF(QPointF(left, top), QPointF(right, bottom)).toAlignedRect();
    }

    QRect whole(const AppInfo& app) const
    {
        return whole(app, Trunc(metrics.horizontalAdvance(app.nom)));
    }

    QFontMetricsF metrics;
    double slack;
    qint64 s;
};

} // namespace

void Window1::Canvas1_Paint(QPainter& g)
{
    QPaintDevice* device = g.device();
    const qint64 W = device->width();
    const qint64 H = device->height();
    const qint64 s = tailleIconePoints;

    const Color background{mCouleurFond.red, mCouleurFond.green, mCouleurFond.blue,
                           static_cast<std::uint8_t>(std::clamp<qint64>(mAlphaFond, 0, 255))};
    g.fillRect(QRectF(0, 0, W, H), background.toQColor());

    const QFont titleFont = CanvasFont(QStringLiteral("SF Pro Text"), mTaillePolice, *device);
    const ItemExtents extents(titleFont, device, s);
    // Only items that can show are painted: a search lays out every match,
    // thousands of them below the canvas, and a keystroke repaints only the
    // cells it changes (the painter is then clipped to them).
    const QRegion shown = g.hasClipping() ? g.clipRegion()
                                          : QRegion(g.transform().inverted().mapRect(QRectF(0, 0, W, H)).toAlignedRect());
    const QRect around = shown.boundingRect();
    // The bound is read again before each item.
    for (size_t i = 0; i < apps.size(); ++i) {
        const AppInfoRef& app = apps[i];
        const qint64 x = app->x, y = app->y, w = app->largeur, h = app->hauteur;
        const page_grid::Rect square = page_grid::BadgeSquare(*app, s);
        const auto [top, bottom] = extents.rows(*app);
        if (bottom < around.top() || top > around.bottom() + 1)
            continue;
        const qint64 tw = Trunc(extents.metrics.horizontalAdvance(app->nom));
        const qint64 titleLeft = page_grid::TitleLeft(*app, tw);
        if (!shown.intersects(extents.whole(*app, tw)))
            continue;

        if (app->icone)
            g.drawImage(QRectF(x, y, w, h), *app->icone);

        if (app == appSurvolActuelle) {
            if (badgeSuppressionBlanc)
                g.drawImage(toQRect(square), *badgeSuppressionBlanc);
            else
                drawBadgeShapes(g, square);
        }

        setPen(g, kWhite, 1);
        g.setFont(titleFont);
        g.drawText(QPointF(titleLeft, page_grid::TitleBaseline(*app, s)), app->nom);
    }

    if (nombrePages > 1 && !mModeRecherche) {
        const QFont pageFont = CanvasFont(QStringLiteral("System"), qMax(10.0, s / 12.0), *device);
        const QString pageText = QString::number(pageActuelle + 1) + QStringLiteral(" / ")
                                 + QString::number(nombrePages);
        setPen(g, kWhite, 1);
        g.setFont(pageFont);
        const qint64 tw = textWidth(pageFont, pageText, device);
        g.drawText(QPointF(Trunc((W - tw) / 2.0), Trunc(H - (30 + s / 10.0))), pageText);

        const page_grid::PageDots dots = page_grid::PageDotsFor(nombrePages, s, W, H);
        g.setPen(Qt::NoPen);
        for (qint64 j = 0; j < dots.count; ++j) {
            g.setBrush(j == pageActuelle ? kWhite : kOtherPageDot);
            g.drawEllipse(toQRect(dots.dot(j)));
        }
        g.setBrush(Qt::NoBrush);
    }

    if (mFocusActif && mIndexFocus >= 0 && mIndexFocus < static_cast<qint64>(apps.size())) {
        const AppInfo& focused = *apps[static_cast<size_t>(mIndexFocus)];
        const qint64 x = focused.x, y = focused.y, w = focused.largeur, h = focused.hauteur;
        const qint64 u = Trunc(w * 0.08);
        const qint64 r = Trunc(w * 0.5);
        setPen(g, kFocusRing, 5);
        g.setBrush(Qt::NoBrush);
        // The arcs are given as the corners' width and height; Qt takes radii.
        g.drawRoundedRect(QRectF(x + u, y + u, w - 2 * u, h - 2 * u), r / 2.0, r / 2.0);
    }
}

Window1::CanvasShown Window1::CanvasShownNow() const
{
    CanvasShown shown;
    shown.items.reserve(apps.size());
    for (const AppInfoRef& app : apps)
        shown.items.push_back({app->icone, app->nom, app->x, app->y, app->largeur, app->hauteur,
                               app == appSurvolActuelle});
    shown.focus = mFocusActif && mIndexFocus >= 0 && mIndexFocus < static_cast<qint64>(apps.size()) ? mIndexFocus : -1;
    shown.cellSide = tailleIconePoints;
    shown.taillePolice = mTaillePolice;
    shown.alphaFond = mAlphaFond;
    shown.pageIndicator = nombrePages > 1 && !mModeRecherche ? pageActuelle : -1;
    shown.fond = mCouleurFond;
    shown.badge = badgeSuppressionBlanc.get();
    shown.largeur = Canvas1()->width();
    shown.hauteur = Canvas1()->height();
    return shown;
}

void Window1::UpdateCanvasSince(const CanvasShown& before)
{
    Canvas* canvas = Canvas1();
    const CanvasShown now = CanvasShownNow();
    if (now.cellSide != before.cellSide || now.taillePolice != before.taillePolice || now.alphaFond != before.alphaFond
        || now.pageIndicator != before.pageIndicator || now.fond != before.fond || now.badge != before.badge
        || now.largeur != before.largeur || now.hauteur != before.hauteur) {
        canvas->update();
        return;
    }
    // The background under an item is the same everywhere, and items are
    // painted in their order, the focus ring last: repainting the rectangles
    // of the items that changed, as they were and as they are, paints what a
    // whole repaint would.
    const ItemExtents extents(CanvasFont(QStringLiteral("SF Pro Text"), mTaillePolice, *canvas), canvas, tailleIconePoints);
    const QRect area = canvas->rect();
    QRegion changed;
    AppInfo app;
    const auto add = [&](const ShownItem& item) {
        app.nom = item.nom;
        app.x = item.x;
        app.y = item.y;
        app.largeur = item.largeur;
        app.hauteur = item.hauteur;
        const auto [top, bottom] = extents.rows(app);
        if (bottom >= area.top() && top <= area.bottom() + 1)
            changed += extents.whole(app) & area;
    };
    const size_t count = std::max(before.items.size(), now.items.size());
    for (size_t i = 0; i < count; ++i) {
        const ShownItem* was = i < before.items.size() ? &before.items[i] : nullptr;
        const ShownItem* is = i < now.items.size() ? &now.items[i] : nullptr;
        const bool focusMoved = (before.focus == qint64(i)) != (now.focus == qint64(i));
        if (was && is && !focusMoved && was->icone == is->icone && was->nom == is->nom && was->x == is->x
            && was->y == is->y && was->largeur == is->largeur && was->hauteur == is->hauteur
            && was->survole == is->survole)
            continue;
        if (was)
            add(*was);
        if (is)
            add(*is);
    }
    if (!changed.isEmpty())
        canvas->update(changed);
}

void Window1::UpdateCanvasItem(qint64 index)
{
    if (index < 0 || index >= static_cast<qint64>(apps.size()))
        return;
    Canvas* canvas = Canvas1();
    const ItemExtents extents(CanvasFont(QStringLiteral("SF Pro Text"), mTaillePolice, *canvas), canvas, tailleIconePoints);
    canvas->update(extents.whole(*apps[static_cast<size_t>(index)]) & canvas->rect());
}
