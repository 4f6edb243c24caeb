#pragma once

#include "launcher/app_info.h"

#include <QtGlobal>

// The launcher's grid as plain arithmetic, in whole canvas points: the cell
// size, where the page and the search lay their cells, the copies they show,
// the page count, and the badge and page dots that painting and presses share.
// Every fraction is computed in floating point and truncated toward zero when
// it becomes a whole number.
namespace page_grid {

inline qint64 Trunc(double value)
{
    return static_cast<qint64>(value);
}

struct Point {
    qint64 x = 0;
    qint64 y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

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

// A cell's side and the gap between two cells.
struct Cell {
    qint64 side = 0;
    qint64 gap = 0;

    qint64 pitch() const { return side + gap; }
    friend bool operator==(const Cell&, const Cell&) = default;
};

// The cell sides a window's width calls for, from the widest windows down.
inline constexpr qint64 kCellSides[] = {140, 105, 95, 85};

// The cell for a window of this size holding rows x columns: the size its
// width calls for, shrunk (never enlarged) until the grid fits the window
// within its margins.
Cell CellForWindow(qint64 width, qint64 height, qint64 rows, qint64 columns);

// Width or height of `count` cells with their gaps.
inline qint64 Extent(qint64 count, Cell cell)
{
    return count * cell.side + (count - 1) * cell.gap;
}

// The top-left corner of a page's grid, placed whole whatever the number of
// items, a little above the middle of the canvas by `ratio`.
Point PageOrigin(qint64 canvasWidth, qint64 canvasHeight, qint64 rows, qint64 columns, Cell cell, double ratio);

// The top-left corner of the search's grid: the configured grid centred on a
// point `ratio` of the way down below the search field.
Point SearchOrigin(qint64 canvasWidth, qint64 canvasHeight, qint64 rows, qint64 columns, Cell cell, double ratio);

// The column of the index-th cell, rows filled left to right; a grid without a
// column puts each cell on a row of its own.
inline qint64 ColumnOf(qint64 index, qint64 columns)
{
    return columns > 0 ? index % columns : 0;
}

// The corner of the index-th cell from the origin.
Point CellCorner(Point origin, Cell cell, qint64 index, qint64 columns);

// The number of cells of a page; a grid without a row or a column has none.
inline qint64 CellsPerPage(qint64 rows, qint64 columns)
{
    return rows > 0 && columns > 0 ? rows * columns : 0;
}

// Pages needed for `count` items, rounded up: none for no item, and none for a
// grid without cells. The layout's count, which may be zero.
qint64 PageCount(qint64 count, qint64 rows, qint64 columns);

// The same, but never less than one page: the count of a view just built,
// whose page 0 is shown even when empty.
qint64 PageCountAtLeastOne(qint64 count, qint64 rows, qint64 columns);

// The indexes of the items on a page, first to last; none when the page lies
// outside the list.
struct Range {
    qint64 first = 0;
    qint64 last = -1;

    bool empty() const { return first < 0 || first > last; }
};
Range PageItems(qint64 count, qint64 rows, qint64 columns, qint64 page);

// A shown item: a fresh record in its own cell carrying the source's picture
// (the same object), names, path, type and whether it is a system
// application. A search copy carries the category too; a page copy leaves it 0.
AppInfoRef PageCopy(const AppInfo& source, Point corner, qint64 side);
AppInfoRef SearchCopy(const AppInfo& source, Point corner, qint64 side);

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

// An item's title: centred under its cell, its baseline a tenth of a cell
// side below the cell's bottom edge.
inline qint64 TitleLeft(const AppInfo& app, qint64 titleWidth)
{
    return Trunc((app.largeur - titleWidth) / 2.0 + app.x);
}

inline qint64 TitleBaseline(const AppInfo& app, qint64 cellSide)
{
    return Trunc(app.y + app.hauteur + cellSide / 10.0);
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

} // namespace page_grid
