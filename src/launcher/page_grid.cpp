/*
 * Grid layout arithmetic. CellForWindow picks a cell from the window width and shrinks it to fit.
 * PageOrigin and SearchOrigin place the grid, and CellCorner offsets each index from that origin.
 * PageCount and PageItems split the list into pages, and copyOf builds the display records shown
 * in cells.
 */
#include "launcher/page_grid.h"

#include <algorithm>

namespace page_grid {

namespace {

struct SizeForWidth {
    qint64 side;
    double gapRatio;
};

SizeForWidth sizeForWidth(qint64 windowWidth)
{
    // For example, a width of 1500 gives side 95 with a gap ratio of 0.6, so the gap is 57.
    if (windowWidth >= 2000)
        return {kCellSides[0], 0.5};
    if (windowWidth >= 1600)
        return {kCellSides[1], 0.55};
    if (windowWidth >= 1400)
        return {kCellSides[2], 0.6};
    return {kCellSides[3], 0.6};
}

// Centred across the canvas, but never closer to its left edge than a gap.
qint64 centredLeft(qint64 canvasWidth, qint64 columns, Cell cell)
{
    return std::max(Trunc((canvasWidth - Extent(columns, cell)) / 2.0), cell.gap);
}

AppInfoRef copyOf(const AppInfo& source, Point corner, qint64 side)
{
    auto copy = std::make_shared<AppInfo>();
    copy->icone = source.icone;
    copy->nom = source.nom;
    copy->nomPlie = source.nomPlie;
    copy->chemin = source.chemin;
    copy->typeApp = source.typeApp;
    copy->estSysteme = source.estSysteme;
    copy->x = corner.x;
    copy->y = corner.y;
    copy->largeur = side;
    copy->hauteur = side;
    return copy;
}

} // namespace

Cell CellForWindow(qint64 width, qint64 height, qint64 rows, qint64 columns)
{
    const SizeForWidth size = sizeForWidth(width);
    Cell cell{size.side, Trunc(size.side * size.gapRatio)};

    const qint64 GW = Extent(columns, cell);
    const qint64 GH = Extent(rows, cell);
    // The window keeps 80 points of horizontal margin and 140 of vertical margin.
    const qint64 AW = width - 80;
    const qint64 AH = height - 140;

    // Only a grid that does not fit shrinks. A grid of no row or no column has
    // no extent to divide by in that direction, and a window smaller than its
    // margins gets cells of nothing rather than of a negative size.
    double f = 1.0;
    if (GW > 0 && AW < GW)
        f = std::min(f, static_cast<double>(AW) / GW);
    if (GH > 0 && AH < GH)
        f = std::min(f, static_cast<double>(AH) / GH);
    // Example at 1500x700 with 5 rows: GH is 703, which is more than AH of 560, so f is about
    // 0.797. The side becomes 75 and the gap 45.
    if (f < 1.0) {
        f = std::max(f, 0.0);
        cell.side = Trunc(cell.side * f);
        cell.gap = Trunc(cell.gap * f);
    }
    return cell;
}

Point PageOrigin(qint64 canvasWidth, qint64 canvasHeight, qint64 rows, qint64 columns, Cell cell, double ratio)
{
    // The grid is never placed above this top margin, even when it is taller than the space left.
    const qint64 top = canvasWidth < 2000 ? 90 : 75;
    // `ratio` sets the share of the leftover height that goes above the grid; 50 points are kept
    // at the bottom.
    const qint64 y = top + Trunc((canvasHeight - top - 50 - Extent(rows, cell)) * ratio);
    return {centredLeft(canvasWidth, columns, cell), std::max(y, top)};
}

Point SearchOrigin(qint64 canvasWidth, qint64 canvasHeight, qint64 rows, qint64 columns, Cell cell, double ratio)
{
    // The centre lies `ratio` of the way from 130 to 20 points above the bottom.
    const qint64 centre = Trunc(130 + (canvasHeight - 20 - 130) * ratio);
    const qint64 y = Trunc(centre - Extent(rows, cell) / 2.0);
    return {centredLeft(canvasWidth, columns, cell), std::max({y, qint64(130), cell.gap})};
}

Point CellCorner(Point origin, Cell cell, qint64 index, qint64 columns)
{
    // With no column, the row is the index itself, which agrees with ColumnOf putting every cell
    // in column 0.
    const qint64 row = columns > 0 ? index / columns : index;
    return {origin.x + ColumnOf(index, columns) * cell.pitch(), origin.y + row * cell.pitch()};
}

qint64 PageCount(qint64 count, qint64 rows, qint64 columns)
{
    const qint64 cells = CellsPerPage(rows, columns);
    if (cells == 0 || count <= 0)
        return 0;
    // Rounded-up division: 25 items on 4x6 pages gives 1 + 1 = 2.
    return count / cells + (count % cells != 0 ? 1 : 0);
}

qint64 PageCountAtLeastOne(qint64 count, qint64 rows, qint64 columns)
{
    return std::max<qint64>(1, PageCount(count, rows, columns));
}

Range PageItems(qint64 count, qint64 rows, qint64 columns, qint64 page)
{
    const qint64 cells = CellsPerPage(rows, columns);
    const qint64 first = cells * page;
    // The last index is clamped to the list: with 25 items and 24 cells, page 1 is 24..24. A page
    // beyond the list gives first > last.
    return {first, std::min(first + cells - 1, count - 1)};
}

AppInfoRef PageCopy(const AppInfo& source, Point corner, qint64 side)
{
    return copyOf(source, corner, side);
}

AppInfoRef SearchCopy(const AppInfo& source, Point corner, qint64 side)
{
    AppInfoRef copy = copyOf(source, corner, side);
    copy->categorieApp = source.categorieApp;
    return copy;
}

} // namespace page_grid
