#include "launcher/page_grid.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

using page_grid::Cell;
using page_grid::Point;

TEST(PageGrid, PageCountsRoundUpAndDifferOnlyWhereThereIsNoPage)
{
    const struct {
        qint64 items, rows, columns;
        qint64 pages;         // PageCount
        qint64 pagesOfAView;  // PageCountAtLeastOne
        const char* reads;
    } rows[] = {
        {0, 5, 7, 0, 1, "no item is no page, or the one empty page of a new view"},
        {1, 5, 7, 1, 1, "one item is one page"},
        {35, 5, 7, 1, 1, "35 items fill a 5 x 7 page exactly"},
        {36, 5, 7, 2, 2, "one over a full page starts a second"},
        {70, 5, 7, 2, 2, "70 items are exactly two full pages"},
        {71, 5, 7, 3, 3, "one over two pages starts a third"},
        {49, 6, 8, 2, 2, "one over a full 6 x 8 page starts a second"},
        {10, 1, 1, 10, 10, "a grid of one cell has a page per item"},
        {10, 0, 7, 0, 1, "a grid without a row has no cell and so no page"},
        {10, 5, 0, 0, 1, "a grid without a column has no page"},
        {10, -2, -7, 0, 1, "negative rows and columns are no cells, not fourteen"},
        {0, 0, 0, 0, 1, "nothing on nothing is no page"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(page_grid::PageCount(row.items, row.rows, row.columns), row.pages) << row.reads;
        EXPECT_EQ(page_grid::PageCountAtLeastOne(row.items, row.rows, row.columns), row.pagesOfAView) << row.reads;
    }
}

TEST(PageGrid, APageHoldsItsRunOfItemsOrNone)
{
    const struct {
        qint64 items, rows, columns, page;
        bool empty;
        qint64 first, last;
        const char* reads;
    } rows[] = {
        {40, 5, 7, 0, false, 0, 34, "page 0 of 40 items holds items 0 to 34"},
        {40, 5, 7, 1, false, 35, 39, "the last page stops at the last item"},
        {70, 5, 7, 1, false, 35, 69, "the last of two exact pages is full"},
        {35, 5, 7, 1, true, 0, 0, "a page past the end holds nothing"},
        {0, 5, 7, 0, true, 0, 0, "an empty list holds nothing on page 0"},
        {10, 5, 7, -1, true, 0, 0, "page -1, what a page count of 0 clamps to, holds nothing"},
        {10, 0, 7, 0, true, 0, 0, "a grid without cells holds nothing"},
    };
    for (const auto& row : rows) {
        const page_grid::Range range = page_grid::PageItems(row.items, row.rows, row.columns, row.page);
        EXPECT_EQ(range.empty(), row.empty) << row.reads;
        if (!row.empty) {
            EXPECT_EQ(range.first, row.first) << row.reads;
            EXPECT_EQ(range.last, row.last) << row.reads;
        }
    }
}

TEST(PageGrid, TheCellFollowsTheWindowWidthAndShrinksOnlyToFit)
{
    const struct {
        qint64 width, height, rows, columns;
        Cell cell;
        const char* reads;
    } rows[] = {
        {1399, 1400, 5, 7, {85, 51}, "under 1400 wide: cells of 85, gaps of 51"},
        {1400, 1400, 5, 7, {95, 57}, "1400 wide: cells of 95, gaps of 57"},
        {1600, 1400, 5, 7, {105, 57}, "1600 wide: cells of 105, gaps of 57"},
        {2000, 1400, 5, 7, {140, 70}, "2000 wide: cells of 140, gaps of 70"},
        {1440, 900, 5, 7, {95, 57}, "a grid that fits keeps the table's size"},
        {1920, 1080, 6, 8, {105, 57}, "a 6 x 8 grid that fits on 1920 x 1080"},
        {1280, 720, 5, 7, {78, 47}, "1280 x 720 shrinks 85 and 51 by 580 / 629"},
        {600, 400, 0, 7, {49, 29}, "a grid without a row shrinks by its width alone"},
        {600, 400, 5, 0, {35, 21}, "a grid without a column shrinks by its height alone"},
        {64, 64, 5, 7, {0, 0}, "a window smaller than its margins has cells of nothing"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(page_grid::CellForWindow(row.width, row.height, row.rows, row.columns), row.cell) << row.reads;
}

TEST(PageGrid, GridsArePlacedAsTheWorkedExamplesGive)
{
    const struct {
        bool search;
        qint64 width, height, rows, columns;
        Cell cell;
        Point origin;
        const char* reads;
    } rows[] = {
        {false, 1440, 900, 5, 7, {95, 57}, {216, 104}, "a page on 1440 x 900"},
        {false, 2560, 1440, 5, 7, {140, 70}, {580, 158}, "a page on 2560 x 1440, under the top margin of 75"},
        {false, 1280, 720, 5, 7, {78, 47}, {226, 90}, "a page on 1280 x 720 sits at the top margin"},
        {false, 1999, 900, 1, 1, {100, 50}, {949, 255}, "a canvas 1999 wide has the top margin 90"},
        {false, 2000, 900, 1, 1, {100, 50}, {950, 243}, "a canvas 2000 wide has the top margin 75"},
        {false, 800, 600, 100, 20, {85, 51}, {51, 90}, "a page wider and taller than the canvas keeps a gap and the margin"},
        {true, 1440, 900, 5, 7, {95, 57}, {216, 130}, "a search whose grid reaches above the field starts below it"},
        {true, 2560, 1440, 2, 7, {140, 70}, {580, 277}, "a short search grid is centred on its line"},
        {true, 2560, 1440, 5, 7, {140, 150}, {340, 150}, "a gap wider than the field's margin keeps the grid a gap down"},
    };
    for (const auto& row : rows) {
        const auto origin = row.search ? page_grid::SearchOrigin : page_grid::PageOrigin;
        EXPECT_EQ(origin(row.width, row.height, row.rows, row.columns, row.cell, 0.25), row.origin) << row.reads;
    }
}

TEST(PageGrid, CellsFillRowsLeftToRight)
{
    const Point origin{10, 20};
    const Cell cell{10, 5};
    const struct {
        qint64 index, columns;
        Point corner;
        const char* reads;
    } rows[] = {
        {0, 7, {10, 20}, "the first cell is at the origin"},
        {6, 7, {100, 20}, "the seventh ends the first row"},
        {8, 7, {25, 35}, "the ninth is in column 1 of row 1"},
        {3, 0, {10, 65}, "without a column every cell is on a row of its own"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(page_grid::CellCorner(origin, cell, row.index, row.columns), row.corner) << row.reads;
}

TEST(PageGrid, CopiesCarryTheRecordsFactsInTheirOwnCell)
{
    AppInfo source;
    source.icone = std::make_shared<QImage>(4, 4, QImage::Format_ARGB32);
    source.nom = QStringLiteral("Café");
    source.nomPlie = QStringLiteral("cafe");
    source.chemin = QStringLiteral("/Applications/Café.app");
    source.typeApp = kTypeThirdParty;
    source.estSysteme = true;
    source.categorieApp = 8;
    source.categorieString = QStringLiteral("Utilities");
    source.bundleIdentifier = QStringLiteral("fr.example.cafe");
    source.launchCount = 12;
    source.x = 1;
    source.y = 2;

    const AppInfoRef page = page_grid::PageCopy(source, {30, 40}, 95);
    const AppInfoRef search = page_grid::SearchCopy(source, {30, 40}, 95);
    for (const AppInfoRef& copy : {page, search}) {
        EXPECT_EQ(copy->icone, source.icone) << "the same picture, not a copy of it";
        EXPECT_EQ(copy->nom, source.nom);
        EXPECT_EQ(copy->nomPlie, source.nomPlie);
        EXPECT_EQ(copy->chemin, source.chemin);
        EXPECT_EQ(copy->typeApp, source.typeApp);
        EXPECT_TRUE(copy->estSysteme);
        EXPECT_EQ(copy->x, 30);
        EXPECT_EQ(copy->y, 40);
        EXPECT_EQ(copy->largeur, 95);
        EXPECT_EQ(copy->hauteur, 95);
        EXPECT_TRUE(copy->categorieString.isEmpty());
        EXPECT_TRUE(copy->bundleIdentifier.isEmpty());
        EXPECT_EQ(copy->launchCount, 0);
    }
    EXPECT_EQ(page->categorieApp, 0) << "a page copy has no category";
    EXPECT_EQ(search->categorieApp, 8) << "a search copy keeps the record's category";
}

} // namespace
