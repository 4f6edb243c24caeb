// The search working with the launcher's page display, paging, focus
// movement, clear-badge methods, opening and the workspace's launch.
#include "search/search_fixture.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QThread>

namespace {

// Adds paged catalogues. Every expected page holds 35 items, which is true only on the fixture's 5
// × 7 grid.
class SearchWithPagesTest : public SearchWindowTest {
protected:
    // Eighty applications on the 5 × 7 grid: pages of 35, 35 and 10.
    void addThreePages() { addItems(80); }

    // Pages of 35 on the 5 × 7 grid, the last one holding what is left.
    void addItems(int count)
    {
        // Names are padded to two digits, so "item 7" finds only Item 70 to Item 79, ten names.
        // Item 07 reads "item 07" and does not match.
        for (int i = 0; i < count; ++i)
            addApp(QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')));
        window->CalculerDimensionsCanvas();
    }

    // Builds the expected names from indices rather than from the window. Page p holds 35p to
    // min(count, 35p + 35) − 1, so page 2 of 80 is Item 70 to Item 79.
    QStringList namesOfPage(int page) const
    {
        const int count = static_cast<int>(window->toutesLesApps.size());
        QStringList result;
        for (int i = page * 35; i < std::min(count, page * 35 + 35); ++i)
            result.append(QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')));
        return result;
    }

    bool badgeShown() const { return TestAccess::badgeVisible(*window) && window->findChild<Canvas*>(QStringLiteral("CanvasBadge"))->isVisibleTo(window); }
};

// The matches of "item 7" lie on page 2, yet clearing the field must end the search and bring back
// page 1, where it began.
TEST_F(SearchWithPagesTest, DeletingTheLastCharacterShowsThePageFromBeforeTheSearch)
{
    addThreePages();
    window->AfficherPage(1);
    focusField();
    type(QStringLiteral("item 7"));
    EXPECT_EQ(TestAccess::apps(*window).size(), 10u);
    EXPECT_TRUE(badgeShown());
    field()->clear();
    EXPECT_FALSE(TestAccess::mModeRecherche(*window));
    EXPECT_FALSE(badgeShown());
    EXPECT_EQ(window->pageActuelle, 1);
    EXPECT_EQ(names(), namesOfPage(1));
}

// Two spaces show the badge but are no search: page 2 stays, and a direct call with one space
// leaves it too.
TEST_F(SearchWithPagesTest, BlanksShowTheBadgeButTheCurrentPage)
{
    addThreePages();
    window->AfficherPage(2);
    type(QStringLiteral("  "));
    EXPECT_TRUE(badgeShown());
    EXPECT_FALSE(TestAccess::mModeRecherche(*window));
    EXPECT_EQ(names(), namesOfPage(2));
    TestAccess::FiltrerEtAfficherRecherche(*window, QStringLiteral(" "));
    EXPECT_EQ(names(), namesOfPage(2));
}

// Clicking the badge ends the "item 1" search. Page 2 returns, the field is emptied but keeps the
// keyboard focus, and nothing closes.
TEST_F(SearchWithPagesTest, ABadgeClickDuringASearchFromTheThirdPageShowsItAgain)
{
    addThreePages();
    window->AfficherPage(2);
    focusField();
    type(QStringLiteral("item 1"));
    ASSERT_TRUE(TestAccess::mModeRecherche(*window));
    TestAccess::PositionnerTextFieldRecherche(*window);
    Canvas* badge = window->findChild<Canvas*>(QStringLiteral("CanvasBadge"));
    ASSERT_TRUE(badge->isVisibleTo(window));

    QMouseEvent click(QEvent::MouseButtonPress, QPointF(9, 9), badge->mapToGlobal(QPointF(9, 9)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(badge, &click);
    QApplication::processEvents();

    EXPECT_EQ(window->pageActuelle, 2);
    EXPECT_EQ(names(), namesOfPage(2));
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_FALSE(badgeShown());
    EXPECT_FALSE(window->mFermetureEnCours);
}

// On entry the badge grows one point on each side, from 18 × 18 at (823, 53) to 20 × 20 at (822,
// 52), so its centre stays at (832, 62).
TEST_F(SearchWithPagesTest, TheBadgeGrowsUnderThePointerAndComesBackToRest)
{
    TestAccess::badgeVisible(*window) = true;
    TestAccess::PositionnerTextFieldRecherche(*window);
    window->CanvasBadge_MouseEnter();
    EXPECT_EQ(window->findChild<Canvas*>(QStringLiteral("CanvasBadge"))->geometry(), QRect(822, 52, 20, 20));
    window->CanvasBadge_MouseExit();
    EXPECT_EQ(window->findChild<Canvas*>(QStringLiteral("CanvasBadge"))->geometry(), QRect(823, 53, 18, 18));
}

// Search mode is forced on with nothing shown. Losing the focus with an empty field must end it
// and list page 1.
TEST_F(SearchWithPagesTest, LosingTheFocusWithAnEmptyFieldShowsTheCurrentPage)
{
    addThreePages();
    window->AfficherPage(1);
    TestAccess::mModeRecherche(*window) = true;
    TestAccess::apps(*window).clear();
    focusField();
    field()->clearFocus();
    EXPECT_FALSE(TestAccess::mModeRecherche(*window));
    EXPECT_EQ(names(), namesOfPage(1));
}

// Return focuses the first match. The first Escape drops the focus, the second ends the search,
// and only the third closes.
TEST_F(SearchWithPagesTest, TheSecondEscapeShowsThePageFromBeforeTheSearch)
{
    addThreePages();
    window->AfficherPage(1);
    focusField();
    type(QStringLiteral("item"));
    press(Qt::Key_Return);
    ASSERT_TRUE(TestAccess::mFocusActif(*window));
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    EXPECT_EQ(names(), namesOfPage(1));
    EXPECT_FALSE(badgeShown());
    press(Qt::Key_Escape);
    EXPECT_TRUE(window->mFermetureEnCours);
}

// With 80 items the presses go from page 0 to 1, 2, 1 and back to 0. With 50 items, split 35 + 15,
// End and Right stop at page 1.
TEST_F(SearchWithPagesTest, OutsideASearchTheArrowsHomeAndEndTurnPages)
{
    // Each row's keys are pressed in turn from the first page. Two pages is
    // what 36 to 70 applications make.
    const struct {
        int items;
        struct {
            const char* key;
            int qtKey;
            qint64 page;
        } presses[4];
    } rows[] = {
        {80,
         {{"Right turns to the next page", Qt::Key_Right, 1},
          {"End goes to the last page", Qt::Key_End, 2},
          {"Left turns back a page", Qt::Key_Left, 1},
          {"Home goes to the first page", Qt::Key_Home, 0}}},
        {50,
         {{"End goes to the second and last page", Qt::Key_End, 1},
          {"Home goes back to the first of two", Qt::Key_Home, 0},
          {"Right turns to the second page", Qt::Key_Right, 1},
          {"Left turns back to the first", Qt::Key_Left, 0}}},
    };
    for (const auto& row : rows) {
        // Replaces the window made by the framework's SetUp or by the previous row. The
        // framework's own TearDown then closes the last one.
        TearDown(); // a fresh window for each row
        SetUp();
        addItems(row.items);
        window->AfficherPage(0);
        focusField();
        for (const auto& step : row.presses) {
            EXPECT_TRUE(press(step.qtKey)) << row.items << " items: " << step.key;
            EXPECT_EQ(window->pageActuelle, step.page) << row.items << " items: " << step.key;
            EXPECT_EQ(names(), namesOfPage(static_cast<int>(step.page))) << row.items << " items: " << step.key;
        }
    }
}

// The ten matches fill row 0 with indices 0 to 6 and row 1 with 7 to 9. Up from 9, in column 2,
// lands on 2; Down from 2 lands on 9; Down from 9 finds no row below and wraps to 0.
TEST_F(SearchWithPagesTest, WithTheFocusOnTheArrowsMoveItOverTheMatches)
{
    addThreePages();
    focusField();
    type(QStringLiteral("item 0")); // ten matches on 7 columns
    ASSERT_EQ(TestAccess::apps(*window).size(), 10u);
    press(Qt::Key_Return);
    const struct {
        const char* key;
        int qtKey;
        qint64 index;
    } rows[] = {
        {"Right moves one cell on", Qt::Key_Right, 1},
        {"Left moves one cell back", Qt::Key_Left, 0},
        {"Left from the first wraps to the last", Qt::Key_Left, 9},
        {"Up from the last goes one row up", Qt::Key_Up, 2},
        {"Down from the first row goes one row down", Qt::Key_Down, 9},
        {"Down with no item below wraps to the first", Qt::Key_Down, 0},
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(press(row.qtKey)) << row.key;
        EXPECT_EQ(TestAccess::mIndexFocus(*window), row.index) << row.key;
        EXPECT_TRUE(TestAccess::mFocusActif(*window)) << row.key;
        EXPECT_TRUE(TestAccess::mModeRecherche(*window)) << row.key;
    }
}

// Keep-open is on and "edit" finds only Editor, so Return launches it, ends the search and brings
// back page 1 without closing.
TEST_F(SearchWithPagesTest, ALaunchKeptOpenEndsTheSearchAndShowsThePageAgain)
{
    QTemporaryDir folder;
    const SampleBundle bundle(folder.path(), QStringLiteral("Editor"));
    addThreePages();
    addApp(QStringLiteral("Editor"), 5, bundle.path);
    window->AfficherPage(1);
    window->mNSSwitch1State = true;
    FakeWorkspace workspace;
    focusField();
    type(QStringLiteral("edit"));
    EXPECT_TRUE(press(Qt::Key_Return));
    EXPECT_EQ(workspace.opened, QStringList{bundle.path});
    EXPECT_FALSE(TestAccess::mModeRecherche(*window));
    EXPECT_FALSE(TestAccess::mFocusActif(*window));
    EXPECT_FALSE(badgeShown());
    EXPECT_EQ(names(), namesOfPage(1));
    EXPECT_FALSE(window->mFermetureEnCours);
}

// No FakeWorkspace is made here, so the bundle's own script must run and touch the mark file.
TEST_F(SearchWithPagesTest, ReturnStartsTheSampleBundlesExecutable)
{
    QTemporaryDir folder;
    const SampleBundle bundle(folder.path(), QStringLiteral("Marker"));
    addApp(QStringLiteral("Marker"), 8, bundle.path);
    focusField();
    type(QStringLiteral("mark"));
    EXPECT_TRUE(press(Qt::Key_Return));
    QElapsedTimer waited;
    waited.start();
    // The script runs apart from the test, so the loop polls every 20 ms for up to 5 s.
    while (!QFile::exists(bundle.mark) && waited.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(bundle.mark));
    EXPECT_TRUE(window->mFermetureEnCours);
}

// A plain test through Window1::Shared() and the whole opening sequence. The scan of a temporary
// root with two bundles must find both and show them on page 0, with the field focused and empty.
TEST(SearchAtStartUp, TheLauncherOpensOnItsFirstPageWithAnEmptyFocusedField)
{
    QTemporaryDir root;
    QDir().mkpath(root.path() + QStringLiteral("/System/Applications"));
    QDir().mkpath(root.path() + QStringLiteral("/Applications"));
    const SampleBundle notes(root.path() + QStringLiteral("/Applications"), QStringLiteral("Notes"));
    const SampleBundle maps(root.path() + QStringLiteral("/Applications"), QStringLiteral("Maps"));
    // Set before Shared() is called, so the opening scan reads this root.
    qputenv("MOXEL_SYSTEM_ROOT", root.path().toLocal8Bit());
    Window1* window = Window1::Shared();
    QApplication::processEvents();
    TextField* field = window->TextField1();
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(TestAccess::mModeRecherche(*window));
    EXPECT_EQ(window->pageActuelle, 0);
    EXPECT_EQ(TestAccess::apps(*window).size(), 2u);
    EXPECT_FALSE(TestAccess::badgeVisible(*window));
    SearchWindowTest::destroyWindow(window);
    qunsetenv("MOXEL_SYSTEM_ROOT");
}

} // namespace
