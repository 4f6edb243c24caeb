#pragma once

#include "launcher/app_info.h"

#include <QtGlobal>

// Geometry that the canvas painting and the press handling share, in whole
// canvas points. Every fraction is computed in floating point and truncated
// toward zero when it becomes a whole number.
namespace canvas_geometry {

inline qint64 Trunc(double value)
{
    return static_cast<qint64>(value);
}

struct Rect {
    qint64 left = 0;
    qint64 top = 0;
    qint64 width = 0;
    qint64 height = 0;

    // All four edges count as inside.
    bool contains(qint64 x, qint64 y) const
    {
        return left <= x && x <= left + width && top <= y && y <= top + height;
    }
};

inline Rect CellOf(const AppInfo& app)
{
    return {app.x, app.y, app.largeur, app.hauteur};
}

// The hide badge: its right edge on the cell's, rising a quarter of its side
// above the cell's top edge.
inline Rect BadgeSquare(const AppInfo& app, qint64 cellSide)
{
    const qint64 side = Trunc(qMax(20.0, cellSide / 5.0));
    return {app.x + app.largeur - side, Trunc(app.y - side / 4.0), side, side};
}

// The page dots, centred near the bottom of the canvas.
struct PageDots {
    qint64 count = 0;
    qint64 m = 0;   // a dot is 2m across, dots are 5m apart
    qint64 x0 = 0;
    qint64 top = 0;

    Rect dot(qint64 page) const { return {x0 + 5 * m * page, top, 2 * m, 2 * m}; }
};

inline PageDots PageDotsFor(qint64 pageCount, qint64 cellSide, qint64 width, qint64 height)
{
    PageDots dots;
    dots.count = pageCount;
    dots.m = Trunc(qMax(4.0, cellSide / 25.0));
    const qint64 total = pageCount * 2 * dots.m + (pageCount - 1) * 3 * dots.m;
    dots.x0 = Trunc((width - total) / 2.0);
    dots.top = height - Trunc(qMax(100.0, height / 10.0));
    return dots;
}

} // namespace canvas_geometry
