#pragma once

#include "launcher/window1.h"
#include "support/doubles.h"
#include "launcher_doubles.h"
#include "support/test_access.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A launcher window for one test: shown offscreen at the size asked, made the
// shared instance, with both timers stopped, and platform doubles in place so
// that nothing is launched and the test program's loop is never ended.
class LauncherTest : public ::testing::Test {
protected:
    void TearDown() override;

    Window1& open(int width = 1440, int height = 900);

    // Records named "App 0", "App 1"..., folded for the search; with bundles,
    // each path is a real folder, else a path where nothing exists.
    AppList records(int count, bool withBundles = true);
    // Makes the records the active view, counts its pages and shows one.
    void showView(AppList view, qint64 page = 0);

    // Events as the window system delivers them.
    void press(int x, int y, Qt::MouseButton button = Qt::LeftButton);
    void moveTo(int x, int y);
    void wheel(int right, int down = 0);

    // What the window shows at a point once pending repaints have happened:
    // a state change that asked for no repaint is not seen here.
    QColor shownAt(QPoint at);

    // Counts the canvas's paints from now on.
    void countPaints();
    // Lets pending repaints happen; returns the paints counted so far.
    int paints();

    LogCapture log;
    FakeWorkspace workspace;
    FakeEventLoop eventLoop;
    FakeClock clock;
    FakeScreens screens;
    FakePresentation presentation;
    QTemporaryDir bundles;
    std::unique_ptr<Window1> window;

private:
    int paints_ = 0;
};
