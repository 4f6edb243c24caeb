#include "launcher_fixture.h"

#include "widgets/canvas.h"

namespace {

using LayoutTest = LauncherTest;

TEST_F(LayoutTest, CellSideAndGapFollowTheWindowWidth)
{
    const struct {
        int width;
        int height;
        qint64 side;
        qint64 gap;
        const char* reads;
    } rows[] = {
        {1399, 1400, 85, 51, "a window under 1400 wide has cells of 85 and gaps of 51"},
        {1400, 1400, 95, 57, "1400 wide has cells of 95 and gaps of 57"},
        {1599, 1400, 95, 57, "1599 wide still has cells of 95"},
        {1600, 1400, 105, 57, "1600 wide has cells of 105 and gaps of 57"},
        {1999, 1400, 105, 57, "1999 wide still has cells of 105"},
        {2000, 1400, 140, 70, "2000 wide has cells of 140 and gaps of 70"},
        {1440, 900, 95, 57, "a 1440 x 900 screen keeps the table's size: the grid fits"},
        {2560, 1440, 140, 70, "a 2560 x 1440 screen keeps the table's size"},
        {1280, 720, 78, 47, "a 1280 x 720 screen shrinks 85 and 51 by 580 / 629"},
    };
    for (const auto& row : rows) {
        open(row.width, row.height);
        EXPECT_EQ(window->tailleIconePoints, row.side) << row.reads;
        EXPECT_EQ(window->espacementPoints, row.gap) << row.reads;
    }
}

TEST_F(LayoutTest, DegenerateGridsAndTinyWindowsGiveNoNegativeOrEndlessValues)
{
    open(600, 400);
    window->mNombreLignes = 0;
    window->InitialiserAffichageAdaptatif();
    EXPECT_GE(window->tailleIconePoints, 0);
    EXPECT_LE(window->tailleIconePoints, 85);

    window->mNombreLignes = 5;
    window->mNombreColonnes = 0;
    window->InitialiserAffichageAdaptatif();
    EXPECT_GE(window->tailleIconePoints, 0);

    window->mNombreColonnes = 7;
    window->resize(64, 64);
    EXPECT_EQ(window->tailleIconePoints, 0) << "a window smaller than its margins has cells of nothing";
    EXPECT_EQ(window->espacementPoints, 0);
}

TEST_F(LayoutTest, PageIsPlacedAsTheWorkedExamplesGive)
{
    const struct {
        int width;
        int height;
        qint64 startX;
        qint64 startY;
    } rows[] = {{1440, 900, 216, 104}, {2560, 1440, 580, 158}, {1280, 720, 226, 90}};
    for (const auto& row : rows) {
        open(row.width, row.height);
        showView(records(40, false));
        ASSERT_EQ(window->apps.size(), 35u);
        const AppInfo& first = *window->apps.front();
        EXPECT_EQ(first.x, row.startX) << row.width;
        EXPECT_EQ(first.y, row.startY) << row.width;
        const qint64 pitch = window->tailleIconePoints + window->espacementPoints;
        const AppInfo& eighth = *window->apps[8];
        EXPECT_EQ(eighth.x, row.startX + pitch) << "item 8 is in column 1 of row 1";
        EXPECT_EQ(eighth.y, row.startY + pitch);
        EXPECT_EQ(eighth.largeur, window->tailleIconePoints);
        EXPECT_EQ(eighth.hauteur, window->tailleIconePoints);
    }
}

TEST_F(LayoutTest, PageCopiesCarryTheRecordsFactsButNotTheRecordsThemselves)
{
    open();
    AppList view = records(3, false);
    view[1]->icone = makePicture(QImage(4, 4, QImage::Format_ARGB32));
    view[1]->estSysteme = true;
    view[1]->categorieApp = 8;
    view[1]->bundleIdentifier = QStringLiteral("org.example.one");
    view[1]->launchCount = 12;
    showView(view);
    const AppInfoRef& copy = window->apps[1];
    EXPECT_NE(copy, view[1]);
    EXPECT_EQ(copy->icone, view[1]->icone) << "the same picture object";
    EXPECT_EQ(copy->nom, view[1]->nom);
    EXPECT_EQ(copy->chemin, view[1]->chemin);
    EXPECT_EQ(copy->typeApp, view[1]->typeApp);
    EXPECT_TRUE(copy->estSysteme);
    EXPECT_EQ(copy->categorieApp, 0);
    EXPECT_TRUE(copy->bundleIdentifier.isEmpty());
    EXPECT_EQ(copy->launchCount, 0);
    copy->nom = QStringLiteral("changed");
    EXPECT_EQ(view[1]->nom, QStringLiteral("App 1"));
}

TEST_F(LayoutTest, TopMarginNarrowsFromTwoThousandPointsWide)
{
    open(2000, 1400);
    window->tailleIconePoints = 10;
    window->espacementPoints = 10;
    window->mNombreLignes = 100; // taller than the canvas: the grid sits at the top margin
    showView(records(1, false));
    EXPECT_EQ(window->apps.front()->y, 75);

    window->resize(1999, 1400);
    window->tailleIconePoints = 10;
    window->espacementPoints = 10;
    window->AfficherPage(0);
    EXPECT_EQ(window->apps.front()->y, 90);
}

TEST_F(LayoutTest, GridWiderThanTheCanvasStartsOneGapFromTheLeft)
{
    open(1440, 900);
    window->mNombreColonnes = 20; // the sizing of a 7-column grid is kept
    showView(records(3, false));
    EXPECT_EQ(window->apps.front()->x, window->espacementPoints);
}

TEST_F(LayoutTest, PageNumberIsBroughtIntoRange)
{
    open();
    showView(records(80, false)); // 3 pages
    window->AfficherPage(-3);
    EXPECT_EQ(window->pageActuelle, 0);
    window->AfficherPage(99);
    EXPECT_EQ(window->pageActuelle, 2);
    EXPECT_EQ(window->apps.size(), 10u);
}

TEST_F(LayoutTest, LastPageStartsItsRowAtTheGridsOrigin)
{
    open();
    showView(records(40, false), 1);
    ASSERT_EQ(window->apps.size(), 5u);
    EXPECT_EQ(window->apps.front()->nom, QStringLiteral("App 35"));
    for (size_t c = 0; c < 5; ++c) {
        EXPECT_EQ(window->apps[c]->x, 216 + static_cast<qint64>(c) * 152);
        EXPECT_EQ(window->apps[c]->y, 104);
    }
    EXPECT_TRUE(log.contains(QStringLiteral("🔍 POSITION - Icône 35: x=216 (colonne=0)")));
    EXPECT_TRUE(log.contains(QStringLiteral("🔍 POSITION - Icône 39: x=824 (colonne=4)")));
    EXPECT_EQ(log.count(QStringLiteral("🔍 POSITION")), 5) << "one line per item placed";
}

TEST_F(LayoutTest, SearchModeOnlyDropsTheKeyboardFocus)
{
    open();
    showView(records(40, false));
    const AppList shown = window->apps;
    window->mModeRecherche = true;
    window->mFocusActif = true;
    window->mIndexFocus = 2;
    window->AfficherPage(1);
    EXPECT_EQ(window->pageActuelle, 0);
    EXPECT_EQ(window->apps, shown);
    EXPECT_FALSE(window->mFocusActif);
    EXPECT_EQ(window->mIndexFocus, -1);
}

TEST_F(LayoutTest, EmptyViewLogsOnceAndLeavesNothingShown)
{
    open();
    showView(records(3, false));
    const struct {
        qint64 pages;
        qint64 expectedPage;
    } rows[] = {{1, 0}, {0, -1}};
    for (const auto& row : rows) {
        log.lines.clear();
        window->toutesLesApps.clear();
        window->nombrePages = row.pages;
        window->AfficherPage(0);
        EXPECT_TRUE(window->apps.empty());
        EXPECT_EQ(window->pageActuelle, row.expectedPage);
        EXPECT_EQ(log.lines, QStringList{QStringLiteral("Aucune app à afficher")});
    }
}

TEST_F(LayoutTest, PageBeyondTheListShowsAnEmptyGrid)
{
    open();
    window->toutesLesApps = records(10, false);
    window->nombrePages = 4;
    window->AfficherPage(3);
    EXPECT_EQ(window->pageActuelle, 3);
    EXPECT_TRUE(window->apps.empty());
    EXPECT_FALSE(log.contains(QStringLiteral("POSITION")));
}

TEST_F(LayoutTest, PageCountRoundsUpAndBringsThePageBack)
{
    open();
    const struct {
        int items;
        qint64 pageBefore;
        qint64 pages;
        qint64 pageAfter;
        const char* reads;
    } rows[] = {
        {36, 0, 2, 0, "36 items on a 5 x 7 grid make 2 pages"},
        {35, 0, 1, 0, "35 items make 1 page"},
        {0, 2, 0, 0, "no item makes no page and page 0"},
        {40, 3, 2, 1, "page 3 of a 2-page view becomes page 1"},
    };
    for (const auto& row : rows) {
        window->toutesLesApps = records(row.items, false);
        window->pageActuelle = row.pageBefore;
        window->CalculerDimensionsCanvas();
        EXPECT_EQ(window->nombrePages, row.pages) << row.reads;
        EXPECT_EQ(window->pageActuelle, row.pageAfter) << row.reads;
    }
}

TEST_F(LayoutTest, GridWithoutCellsHasNoPageAndRecoversWithOne)
{
    open();
    window->toutesLesApps = records(10, false);
    window->mNombreLignes = 0;
    window->pageActuelle = 1;
    window->CalculerDimensionsCanvas();
    EXPECT_EQ(window->nombrePages, 0);
    EXPECT_EQ(window->pageActuelle, 0);
    window->AfficherPage(0);
    EXPECT_TRUE(window->apps.empty());

    window->mNombreLignes = 1;
    window->mNombreColonnes = 1;
    window->CalculerDimensionsCanvas();
    EXPECT_EQ(window->nombrePages, 10);
    window->AfficherPage(4);
    ASSERT_EQ(window->apps.size(), 1u);
    EXPECT_EQ(window->apps.front()->nom, QStringLiteral("App 4"));
}

TEST_F(LayoutTest, PagingTurnsWithinTheViewAndAlwaysDropsTheFocus)
{
    open();
    showView(records(80, false)); // pages 0, 1, 2
    const struct {
        void (Window1::*turn)();
        qint64 from;
        qint64 to;
        const char* reads;
    } rows[] = {
        {&Window1::PageSuivante, 0, 1, "next from the first page"},
        {&Window1::PageSuivante, 2, 2, "next on the last page stays"},
        {&Window1::PagePrecedente, 2, 1, "previous from the last page"},
        {&Window1::PagePrecedente, 0, 0, "previous on page 0 stays"},
        {&Window1::PremierePage, 2, 0, "first from the last page"},
        {&Window1::PremierePage, 0, 0, "first on page 0 stays"},
        {&Window1::DernierePage, 0, 2, "last from page 0"},
        {&Window1::DernierePage, 2, 2, "last on the last page stays"},
    };
    for (const auto& row : rows) {
        window->AfficherPage(row.from);
        window->mFocusActif = true;
        window->mIndexFocus = 1;
        (window.get()->*row.turn)();
        EXPECT_EQ(window->pageActuelle, row.to) << row.reads;
        EXPECT_FALSE(window->mFocusActif) << row.reads;
        EXPECT_EQ(window->mIndexFocus, -1) << row.reads;
    }
}

TEST_F(LayoutTest, SinglePageNeverMovesAndATurnThatFailsPaintsNothing)
{
    open();
    showView(records(5, false));
    countPaints();
    window->PremierePage();
    window->DernierePage();
    window->PageSuivante();
    window->PagePrecedente();
    EXPECT_EQ(window->pageActuelle, 0);
    EXPECT_EQ(paints(), 0);
    window->AfficherPage(0);
    EXPECT_EQ(paints(), 1);
}

} // namespace
