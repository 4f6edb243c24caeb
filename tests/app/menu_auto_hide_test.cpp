/*
 * Shows a real Window1 and moves the pointer with QTest to check the auto-hiding bar. The bar lies
 * hidden across the full width at the top, appears when the pointer reaches the top edge, and
 * stays while the pointer is on it. It hides when the pointer moves below it or leaves the window,
 * and the canvas keeps receiving pointer moves at the edge.
 */
#include "menu_test_support.h"
#include "widgets/canvas.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// The launcher window shown with the bar over its canvas's top edge.
class AutoHidingMenuBar : public testing::Test {
protected:
    // Waits until the window is active so mouse moves are delivered, then parks the pointer at
    // (400, 300) so each test starts with the bar hidden.
    void SetUp() override
    {
        window.resize(800, 500);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        bar = MainMenu::HeldBy(&window);
        ASSERT_NE(bar, nullptr);
        // Moves start away from the top edge.
        QTest::mouseMove(&window, QPoint(400, 300));
    }

    void MoveTo(QPoint at) { QTest::mouseMove(&window, at); }

    Window1 window;
    MainMenu* bar = nullptr;
};

TEST_F(AutoHidingMenuBar, LiesHiddenAcrossTheWholeTopOfTheWindow)
{
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->parentWidget(), &window);
    // The bar's height comes from its sizeHint, while its width is the window's full 800.
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 800, bar->sizeHint().height()));
    window.resize(1000, 600);
    EXPECT_EQ(bar->width(), 1000) << "it follows the window's width";
}

TEST_F(AutoHidingMenuBar, ShowsOverTheCanvasWhenThePointerReachesTheTopEdge)
{
    MoveTo(QPoint(300, 1));
    ASSERT_TRUE(bar->isVisible());
    // If the bar lies over the canvas, childAt at y 5 returns the bar itself or one of its
    // children.
    const QWidget* top = window.childAt(QPoint(300, 5));
    EXPECT_TRUE(top == bar || bar->isAncestorOf(top)) << "the bar lies above the canvas";
    EXPECT_EQ(bar->width(), window.width());
}

TEST_F(AutoHidingMenuBar, StaysWhileThePointerIsOnItAndHidesWhenItLeaves)
{
    MoveTo(QPoint(300, 0));
    ASSERT_TRUE(bar->isVisible());
    // y height-1 is the bar's last row, so it stays shown; 10 pixels below the bar it hides.
    MoveTo(QPoint(320, bar->height() - 1));
    EXPECT_TRUE(bar->isVisible());
    MoveTo(QPoint(320, bar->height() + 10));
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(AutoHidingMenuBar, HidesWhenThePointerLeavesTheWindow)
{
    MoveTo(QPoint(300, 0));
    ASSERT_TRUE(bar->isVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&window, &leave);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(AutoHidingMenuBar, StaysHiddenForAPointerBelowTheEdge)
{
    // Rows 0 and 1 count as the top edge in the other tests, but y 2 does not.
    MoveTo(QPoint(300, 2));
    MoveTo(QPoint(300, 12));
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(AutoHidingMenuBar, TheCanvasStillReceivesThePointerAtTheTopEdge)
{
    QList<QPoint> seen;
    // Records every move the canvas receives; a move at y 0 must reach it even though the bar
    // appears there.
    window.Canvas1()->onMouseMove = [&seen](int x, int y) { seen.append(QPoint(x, y)); };
    MoveTo(QPoint(250, 0));
    EXPECT_TRUE(seen.contains(QPoint(250, 0)));
}

} // namespace
