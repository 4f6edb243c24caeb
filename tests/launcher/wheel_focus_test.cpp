#include "launcher_fixture.h"

#include "widgets/canvas.h"
#include "widgets/text_field.h"

#include <QApplication>
#include <QKeyEvent>
#include <functional>

namespace {

class WheelTest : public LauncherTest {
protected:
    void SetUp() override
    {
        open(1440, 900);
        showView(records(80, false));
        clock.now = 100'000'000; // 100 s after the start
    }
    void at(double seconds) { clock.now = static_cast<qint64>(seconds * 1'000'000); }
};

TEST_F(WheelTest, OnePageEveryThreeTenthsOfASecond)
{
    at(100.00);
    wheel(120);
    EXPECT_EQ(window->pageActuelle, 1);
    at(100.29);
    wheel(120);
    EXPECT_EQ(window->pageActuelle, 1) << "0.29 s later";
    at(100.31);
    wheel(120);
    EXPECT_EQ(window->pageActuelle, 2) << "0.31 s after the last turn";
    at(100.70);
    wheel(-120);
    EXPECT_EQ(window->pageActuelle, 1) << "to the left";
}

TEST_F(WheelTest, VerticalScrollTurnsNothingAndIsOnlyUsedUpInsideTheWindow)
{
    EXPECT_FALSE(window->Event_MouseWheel(0, 0, 0, 3));
    EXPECT_DOUBLE_EQ(TestAccess::mDernierScrollTime(*window), 0.0);
    EXPECT_TRUE(window->Event_MouseWheel(0, 0, 1, 0));
    at(100.1);
    EXPECT_TRUE(window->Event_MouseWheel(0, 0, 0, 3)) << "inside the 0.3 s window";
    wheel(0, 120);
    EXPECT_EQ(window->pageActuelle, 1);
}

TEST_F(WheelTest, TurnThatCannotHappenStillDropsFocusAndRestartsTheWindow)
{
    const struct {
        qint64 page;
        bool searching;
        const char* reads;
    } rows[] = {{2, false, "on the last page"}, {0, true, "in search mode"}};
    double when = 200;
    for (const auto& row : rows) {
        TestAccess::mModeRecherche(*window) = false;
        window->AfficherPage(row.page);
        TestAccess::mModeRecherche(*window) = row.searching;
        TestAccess::mFocusActif(*window) = true;
        TestAccess::mIndexFocus(*window) = 1;
        at(when);
        wheel(120);
        EXPECT_EQ(window->pageActuelle, row.page) << row.reads;
        EXPECT_FALSE(TestAccess::mFocusActif(*window)) << row.reads;
        EXPECT_DOUBLE_EQ(TestAccess::mDernierScrollTime(*window), when) << row.reads;
        when += 10;
    }
}

using FocusTest = LauncherTest;

TEST_F(FocusTest, FocusWrapsAroundTheGrid)
{
    open(1440, 900);
    const struct {
        int items;
        qint64 from;
        qint64 dx;
        qint64 dy;
        qint64 to;
        const char* reads;
    } rows[] = {
        {35, 6, 1, 0, 7, "right from the end of a row goes to the next row"},
        {35, 0, -1, 0, 34, "left from the first item goes to the last"},
        {35, 3, 0, -1, 34, "up from the first row goes to the last item"},
        {35, 30, 0, 1, 0, "down from the last row goes to the first item"},
        {35, 34, 1, 0, 0, "right from the last item goes to the first"},
        {10, 5, 0, 1, 0, "down past a short last row goes to the first item, not the last"},
        {10, 9, 0, -1, 2, "up from the short last row goes straight up"},
        {10, 9, 1, 0, 0, "right from the last item goes to the first"},
    };
    for (const auto& row : rows) {
        TestAccess::apps(*window) = records(row.items, false);
        TestAccess::mIndexFocus(*window) = row.from;
        TestAccess::DeplacerFocus(*window, row.dx, row.dy);
        EXPECT_EQ(TestAccess::mIndexFocus(*window), row.to) << row.reads;
    }
}

TEST_F(FocusTest, MovesThatChangeNothingAskForNoRepaint)
{
    open(1440, 900);
    TestAccess::apps(*window) = records(1, false);
    TestAccess::mIndexFocus(*window) = 0;
    countPaints();
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        TestAccess::DeplacerFocus(*window, dx, dy);
    EXPECT_EQ(TestAccess::mIndexFocus(*window), 0);
    EXPECT_EQ(paints(), 0);

    TestAccess::apps(*window) = records(3, false);
    TestAccess::DeplacerFocus(*window, 1, 0);
    EXPECT_EQ(paints(), 1);
}

TEST_F(FocusTest, TheRingLeavesTheScreenWithTheFocus)
{
    // Kept open, so the window stays to be looked at.
    const auto ringShownAt = [this](QPoint onTheRing) {
        const QColor c = shownAt(onTheRing);
        return c.red() < 10 && std::abs(c.green() - 122) < 10 && c.blue() > 245;
    };
    const auto key = [this](Qt::Key code, const QString& text = QString()) {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(window->TextField1(), &event);
    };
    const auto ringOn = [this](qint64 item) {
        TestAccess::mFocusActif(*window) = true;
        TestAccess::mIndexFocus(*window) = item;
        window->Canvas1()->update();
    };
    const auto ringOnTheFirstMatch = [key] {
        for (const QChar c : QStringLiteral("App 1")) // App 1, App 10 to App 19
            key(Qt::Key_unknown, QString(c));
        key(Qt::Key_Return);
    };
    const auto onTheLastPage = [this, ringOn] {
        window->AfficherPage(1);
        ringOn(2);
    };
    const auto wheelRight = [this] {
        clock.now = 100'000'000; // long after the last turn
        wheel(120);
    };
    const struct {
        const char* reads;
        std::function<void()> ring;
        std::function<void()> drop;
        bool launches;
        bool searching;
    } rows[] = {
        {"a click that launches the focused item", [ringOn] { ringOn(3); }, [this] { press(250, 500); }, true, false},
        {"Escape", [ringOn] { ringOn(3); }, [key] { key(Qt::Key_Escape); }, false, false},
        {"a wheel turn on the last page, which turns no page", onTheLastPage, wheelRight, false, false},
        {"during a search, a click that launches the focused match", ringOnTheFirstMatch,
         [this] { press(250, 500); }, true, true},
        {"during a search, a wheel turn", ringOnTheFirstMatch, wheelRight, false, true},
    };
    for (const auto& row : rows) {
        open(1440, 900);
        showView(records(40));
        window->mNSSwitch1State = true;
        row.ring();
        ASSERT_TRUE(TestAccess::mFocusActif(*window)) << row.reads;
        const AppInfo& focused = *TestAccess::apps(*window).at(TestAccess::mIndexFocus(*window));
        // The top of the ring, inset by 8 % of the cell.
        const QPoint onTheRing(int(focused.x + focused.largeur / 2), int(focused.y + focused.largeur * 8 / 100));
        const QString focusedBundle = focused.chemin;
        ASSERT_TRUE(ringShownAt(onTheRing)) << row.reads;
        workspace.opened.clear();

        row.drop();
        EXPECT_FALSE(TestAccess::mFocusActif(*window)) << row.reads;
        EXPECT_FALSE(ringShownAt(onTheRing)) << row.reads;
        EXPECT_EQ(workspace.opened, row.launches ? QStringList{focusedBundle} : QStringList{}) << row.reads;
        EXPECT_EQ(TestAccess::mModeRecherche(*window), row.searching) << row.reads;
        EXPECT_FALSE(window->mFermetureEnCours) << row.reads;
    }
}

TEST_F(FocusTest, NoGridNoMove)
{
    open(1440, 900);
    TestAccess::mIndexFocus(*window) = -1;
    TestAccess::DeplacerFocus(*window, 1, 0);
    EXPECT_EQ(TestAccess::mIndexFocus(*window), -1) << "nothing shown";
    TestAccess::apps(*window) = records(5, false);
    window->mNombreColonnes = 0;
    TestAccess::DeplacerFocus(*window, 1, 0);
    EXPECT_EQ(TestAccess::mIndexFocus(*window), -1) << "no column";
}

} // namespace
