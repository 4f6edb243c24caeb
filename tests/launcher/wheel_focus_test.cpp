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
    EXPECT_DOUBLE_EQ(window->mDernierScrollTime, 0.0);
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
        window->mModeRecherche = false;
        window->AfficherPage(row.page);
        window->mModeRecherche = row.searching;
        window->mFocusActif = true;
        window->mIndexFocus = 1;
        at(when);
        wheel(120);
        EXPECT_EQ(window->pageActuelle, row.page) << row.reads;
        EXPECT_FALSE(window->mFocusActif) << row.reads;
        EXPECT_DOUBLE_EQ(window->mDernierScrollTime, when) << row.reads;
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
        window->apps = records(row.items, false);
        window->mIndexFocus = row.from;
        window->DeplacerFocus(row.dx, row.dy);
        EXPECT_EQ(window->mIndexFocus, row.to) << row.reads;
    }
}

TEST_F(FocusTest, MovesThatChangeNothingAskForNoRepaint)
{
    open(1440, 900);
    window->apps = records(1, false);
    window->mIndexFocus = 0;
    countPaints();
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        window->DeplacerFocus(dx, dy);
    EXPECT_EQ(window->mIndexFocus, 0);
    EXPECT_EQ(paints(), 0);

    window->apps = records(3, false);
    window->DeplacerFocus(1, 0);
    EXPECT_EQ(paints(), 1);
}

TEST_F(FocusTest, TheRingLeavesTheScreenWithTheFocus)
{
    // Kept open, so the window stays to be looked at. Item 3's cell is at
    // (672, 104): its ring, inset by 7, runs along y = 111.
    const QPoint onTheRing(719, 111);
    const auto ringShown = [this, onTheRing] {
        const QColor c = shownAt(onTheRing);
        return c.red() < 10 && std::abs(c.green() - 122) < 10 && c.blue() > 245;
    };
    const auto escape = [this] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(window->TextField1(), &key);
    };
    const struct {
        const char* reads;
        std::function<void()> drop;
        bool launches;
    } rows[] = {
        {"a click that launches the focused item", [this] { press(250, 500); }, true},
        {"Escape", escape, false},
    };
    for (const auto& row : rows) {
        open(1440, 900);
        AppList view = records(40);
        const QString focused = view[3]->chemin;
        showView(std::move(view));
        window->mNSSwitch1State = true;
        window->mFocusActif = true;
        window->mIndexFocus = 3;
        window->Canvas1()->update();
        ASSERT_TRUE(ringShown()) << row.reads;
        workspace.opened.clear();

        row.drop();
        EXPECT_FALSE(window->mFocusActif) << row.reads;
        EXPECT_FALSE(ringShown()) << row.reads;
        EXPECT_EQ(workspace.opened, row.launches ? QStringList{focused} : QStringList{}) << row.reads;
        EXPECT_FALSE(window->mFermetureEnCours) << row.reads;
    }
}

TEST_F(FocusTest, NoGridNoMove)
{
    open(1440, 900);
    window->mIndexFocus = -1;
    window->DeplacerFocus(1, 0);
    EXPECT_EQ(window->mIndexFocus, -1) << "nothing shown";
    window->apps = records(5, false);
    window->mNombreColonnes = 0;
    window->DeplacerFocus(1, 0);
    EXPECT_EQ(window->mIndexFocus, -1) << "no column";
}

} // namespace
