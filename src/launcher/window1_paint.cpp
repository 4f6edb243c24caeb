#include "launcher/window1.h"

#include "launcher/canvas_fonts.h"
#include "launcher/canvas_geometry.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

using canvas_geometry::Trunc;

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

QRectF toQRect(const canvas_geometry::Rect& r)
{
    return QRectF(r.left, r.top, r.width, r.height);
}

qint64 textWidth(const QFont& font, const QString& text, QPaintDevice* device)
{
    return Trunc(QFontMetricsF(font, device).horizontalAdvance(text));
}

// The badge as drawn shapes, for when its picture could not be made.
void drawBadgeShapes(QPainter& g, const canvas_geometry::Rect& square)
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
    const QFontMetricsF titleMetrics(titleFont, device);
    // Only items that can show are painted: a search lays out every match,
    // thousands of them below the canvas. An item reaches past its cell by
    // its badge, above, and by its title, below and to both sides; a line's
    // height more covers what glyphs and antialiasing draw past their metrics.
    const QRectF visible = g.transform().inverted().mapRect(QRectF(0, 0, W, H));
    const double slack = titleMetrics.height() + 2;
    // The bound is read again before each item.
    for (size_t i = 0; i < apps.size(); ++i) {
        const AppInfoRef& app = apps[i];
        const qint64 x = app->x, y = app->y, w = app->largeur, h = app->hauteur;
        const canvas_geometry::Rect square = canvas_geometry::BadgeSquare(*app, s);
        const qint64 baseline = Trunc(y + h + s / 10.0);
        const double top = std::min({double(y), double(square.top), baseline - titleMetrics.ascent()}) - slack;
        const double bottom = std::max(double(y + h), baseline + titleMetrics.descent()) + slack;
        if (bottom < visible.top() || top > visible.bottom())
            continue;
        const qint64 tw = Trunc(titleMetrics.horizontalAdvance(app->nom));
        const qint64 titleLeft = Trunc((w - tw) / 2.0 + x);
        if (std::max(x + w, titleLeft + tw) + slack < visible.left() || std::min(x, titleLeft) - slack > visible.right())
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
        g.drawText(QPointF(titleLeft, baseline), app->nom);
    }

    if (nombrePages > 1 && !mModeRecherche) {
        const QFont pageFont = CanvasFont(QStringLiteral("System"), qMax(10.0, s / 12.0), *device);
        const QString pageText = QString::number(pageActuelle + 1) + QStringLiteral(" / ")
                                 + QString::number(nombrePages);
        setPen(g, kWhite, 1);
        g.setFont(pageFont);
        const qint64 tw = textWidth(pageFont, pageText, device);
        g.drawText(QPointF(Trunc((W - tw) / 2.0), Trunc(H - (30 + s / 10.0))), pageText);

        const canvas_geometry::PageDots dots = canvas_geometry::PageDotsFor(nombrePages, s, W, H);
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
