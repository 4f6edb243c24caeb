#include "launcher_fixture.h"

#include "marking_bundle.h"
#include "widgets/canvas.h"

#include <QDir>

namespace {

// 80 applications on a 1440 x 900 canvas: three pages of 5 x 7 cells of 95
// points every 152 points from (216, 104); the page dots are squares of 8 at
// x = 696, 716 and 736, top 800. Only the bundles that the presses reach
// exist on disk.
class PointerTest : public LauncherTest {
protected:
    void SetUp() override
    {
        open(1440, 900);
        showView(records(80, false));
        for (int i : {0, 3, 10, 36, 66})
            QDir().mkpath(bundle(i));
    }

    bool closed() const { return window->mFermetureEnCours && eventLoop.quits == QList<int>{0}; }

    QString bundle(int i) const { return window->toutesLesApps[static_cast<size_t>(i)]->chemin; }

    FakeCommandRunner commands; // the hide badge's file-flag commands go nowhere
};

TEST_F(PointerTest, ContextualClickIsLeftToTheContextMenu)
{
    press(250, 150, Qt::RightButton);
    EXPECT_TRUE(workspace.opened.isEmpty());
    EXPECT_FALSE(window->mFermetureEnCours);
    EXPECT_TRUE(eventLoop.quits.isEmpty());
}

TEST_F(PointerTest, CellEdgesCountAsInside)
{
    const struct {
        int x;
        int y;
        bool launches;
        const char* reads;
    } rows[] = {
        {216, 104, true, "the top-left corner hits the cell"},
        {311, 199, true, "the right and bottom edges (x + w, y + h) hit the cell"},
        {312, 199, false, "one point further right is the gap"},
        {311, 200, false, "one point further down is the gap"},
    };
    for (const auto& row : rows) {
        SetUp();
        const QString first = bundle(0); // the close empties the lists
        press(row.x, row.y);
        EXPECT_EQ(workspace.opened, row.launches ? QStringList{first} : QStringList{}) << row.reads;
        EXPECT_TRUE(closed()) << row.reads << ": a launch or a press on empty space closes";
        workspace.opened.clear();
        eventLoop.quits.clear();
    }
}

TEST_F(PointerTest, LaunchShowsThePageAgainWithoutFocusThenCloses)
{
    window->AfficherPage(1);
    window->mNSSwitch1State = true;
    press(250 + 152, 150); // item 36
    EXPECT_EQ(workspace.opened, QStringList{bundle(36)});
    EXPECT_EQ(window->pageActuelle, 1);
    EXPECT_EQ(window->apps.size(), 35u);
    EXPECT_FALSE(window->mFocusActif);
    EXPECT_FALSE(window->mFermetureEnCours) << "kept open";

    window->mNSSwitch1State = false;
    press(250, 150);
    EXPECT_TRUE(closed());
}

TEST_F(PointerTest, PressStartsTheRealBundleThenCloses)
{
    platform::ScopedService<platform::Workspace> system(
        platform::defaultImplementation<platform::Workspace>());
    MarkingBundle bundle(QStringLiteral("marker"));
    window->apps[8]->chemin = bundle.path;
    press(250 + 152, 150 + 152); // item 8
    EXPECT_TRUE(bundle.marked());
    EXPECT_TRUE(closed());
}

TEST_F(PointerTest, FocusedItemIsLaunchedWhereverThePressFalls)
{
    window->mFocusActif = true;
    window->mIndexFocus = 3;
    const QString focused = bundle(3);
    press(250 + 3 * 152, 150 + 152); // item 10
    EXPECT_EQ(workspace.opened, QStringList{focused});
    EXPECT_TRUE(closed());
}

TEST_F(PointerTest, FocusOnADeletedBundleCountsAsNoFocus)
{
    window->mFocusActif = true;
    window->mIndexFocus = 3;
    ASSERT_TRUE(QDir(bundle(3)).removeRecursively());
    const QString pressed = bundle(10);
    press(250 + 3 * 152, 150 + 152);
    EXPECT_EQ(workspace.opened, QStringList{pressed});
}

TEST_F(PointerTest, DeletedBundleQuitsWithoutLaunchingUnlessKeptOpen)
{
    ASSERT_TRUE(QDir(bundle(0)).removeRecursively());
    window->mNSSwitch1State = true;
    press(250, 150);
    EXPECT_TRUE(workspace.opened.isEmpty());
    EXPECT_FALSE(window->mFermetureEnCours) << "kept open: a press on empty space does nothing";

    window->mNSSwitch1State = false;
    press(250, 150);
    EXPECT_TRUE(workspace.opened.isEmpty());
    EXPECT_TRUE(closed());
}

TEST_F(PointerTest, PageDotsTurnToTheirPage)
{
    window->AfficherPage(1);
    press(704, 808);
    EXPECT_EQ(window->pageActuelle, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Clic sur point page 1 (adaptatif)")));
    EXPECT_FALSE(window->mFermetureEnCours);
    // A dot comes before the focus: the focused item is not launched.
    window->mFocusActif = true;
    window->mIndexFocus = 3;
    press(736, 800);
    EXPECT_EQ(window->pageActuelle, 2);
    EXPECT_TRUE(workspace.opened.isEmpty());
    EXPECT_FALSE(window->mFocusActif);
    EXPECT_FALSE(window->mFermetureEnCours);
}

TEST_F(PointerTest, PressBesideADotGoesOnToTheItems)
{
    window->AfficherPage(1);
    window->mNSSwitch1State = true;
    press(705, 804); // in the last row's cell of item 66
    EXPECT_EQ(window->pageActuelle, 1);
    EXPECT_FALSE(log.contains(QStringLiteral("Clic sur point page")));
    EXPECT_EQ(workspace.opened, QStringList{bundle(66)});
}

TEST_F(PointerTest, NoDotsToPressWhileSearchingOrWithOnePage)
{
    // Each press falls where the first dot would be drawn for that page
    // count, in the last row's cell of item 66.
    const struct {
        qint64 pages;
        bool searching;
        int x, y;
        const char* reads;
    } rows[] = {
        {3, true, 700, 804, "in search mode the first of three dots is not there"},
        {1, false, 720, 804, "a single page has no dot"},
    };
    for (const auto& row : rows) {
        SetUp();
        window->AfficherPage(1);
        window->nombrePages = row.pages;
        window->mModeRecherche = row.searching;
        window->mNSSwitch1State = true;
        press(row.x, row.y);
        EXPECT_FALSE(log.contains(QStringLiteral("Clic sur point page"))) << row.reads;
        EXPECT_EQ(workspace.opened, QStringList{bundle(66)}) << row.reads << ": the press goes on to the items";
        workspace.opened.clear();
    }
}

TEST_F(PointerTest, BadgeTogglesTheHoveredItemAndKeepsTheLauncherOpen)
{
    // Cells of 95 give a badge of 20 (95 / 5 = 19, raised to 20): the square
    // (291, 99, 20, 20) on the first cell.
    const struct {
        int x, y;
        const char* reads;
    } rows[] = {
        {301, 109, "the badge's middle"},
        {291, 99, "its top-left corner"},
        {311, 119, "its bottom-right corner"},
    };
    for (const auto& row : rows) {
        SetUp();
        log.lines.clear();
        window->mFocusActif = true;
        window->mIndexFocus = 3;
        moveTo(250, 150);
        ASSERT_EQ(window->appSurvolActuelle, window->apps.front());
        press(row.x, row.y);
        EXPECT_TRUE(log.contains(QStringLiteral("Clic sur image pastille de: App 0"))) << row.reads;
        EXPECT_TRUE(workspace.opened.isEmpty()) << row.reads << ": the focused item is not launched";
        EXPECT_FALSE(window->mFermetureEnCours) << row.reads;
    }
}

TEST_F(PointerTest, BadgeOfAnItemNoLongerShownIsNotThere)
{
    moveTo(250, 150);
    window->PageSuivante(); // as the wheel turns a page under a still pointer
    press(301, 103);
    EXPECT_FALSE(log.contains(QStringLiteral("Clic sur image pastille")));
    EXPECT_TRUE(closed()) << "a press above the cells is on empty space";
}

TEST_F(PointerTest, HoverFollowsThePointerAndRepaintsOnlyOnChange)
{
    countPaints();
    moveTo(250, 150);
    EXPECT_EQ(window->appSurvolActuelle, window->apps[0]);
    EXPECT_EQ(window->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(paints(), 1);

    moveTo(260, 160);
    EXPECT_EQ(paints(), 1) << "within one cell";

    moveTo(340, 160);
    EXPECT_EQ(window->appSurvolActuelle, nullptr);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(paints(), 2) << "from a cell to the gap";

    moveTo(301, 101); // the badge's part above the cell belongs to no cell
    EXPECT_EQ(window->appSurvolActuelle, nullptr);
    EXPECT_EQ(paints(), 2);
}

} // namespace
