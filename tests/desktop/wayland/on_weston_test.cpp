// The launcher in this process, on the Wayland platform plugin, on the
// private weston compositor that the test fixture started (headless, with
// its desktop shell and panel). weston has no input device there, so the
// windows are opened through their menu items.
#include "app/moxel.h"
#include "launcher/window1.h"
#include "sample_bundles/sample_bundles.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The fixture's values, by name ("WAYLAND_DISPLAY=moxel-test").
QByteArray fixtureValue(const QByteArray& name)
{
    QFile state(QString::fromLocal8Bit(qgetenv("MOXEL_TEST_DISPLAY_STATE")));
    if (!state.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : state.readAll().split('\n')) {
        if (line.startsWith(name + '='))
            return line.mid(name.size() + 1);
    }
    return {};
}

bool waitFor(const std::function<bool()>& condition, int milliseconds = 10000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

// What weston shows, through its screenshooter; a null picture when it took none.
QImage screen()
{
    QTemporaryDir folder;
    QProcess shooter;
    shooter.setWorkingDirectory(folder.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    // Our own events are served meanwhile: weston may wait for our frames.
    waitFor([&] { return shooter.state() == QProcess::NotRunning; });
    const QStringList shots = QDir(folder.path()).entryList({QStringLiteral("*.png")});
    return shots.isEmpty() ? QImage() : QImage(folder.filePath(shots.first()));
}

// Whether the launcher covers the screen's top edge, where weston's panel
// shows over any window that is not full screen: the launcher's colour
// there as below the panel's height.
bool launcherOverThePanel(QString* seen = nullptr)
{
    const QImage shown = screen();
    if (seen)
        *seen = shown.isNull() ? QStringLiteral("no screenshot")
                               : shown.pixelColor(1000, 5).name() + QStringLiteral(" at the top, ")
                                     + shown.pixelColor(1000, 60).name() + QStringLiteral(" below");
    return !shown.isNull() && shown.pixelColor(1000, 5) == shown.pixelColor(1000, 60);
}

// The window of ours that shows besides the launcher and its menus.
QWidget* otherWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != Window1::Shared() && window->isVisible() && window->windowType() != Qt::Popup
            && window->windowType() != Qt::ToolTip && window->windowHandle() && window->windowHandle()->isExposed())
            return window;
    }
    return nullptr;
}

TEST(RealDisplayWayland, TheLauncherStaysFullScreenWhileEachOfItsWindowsShows)
{
    Window1* launcher = Window1::Shared();
    ASSERT_TRUE(waitFor([&] { return launcher->windowHandle() && launcher->windowHandle()->isExposed(); }));
    QString seen;
    ASSERT_TRUE(waitFor([&] { return launcherOverThePanel(&seen); })) << "full screen at first: " << seen.toStdString();

    const struct {
        const char* window;
        QAction* (Window1::*item)();
    } rows[] = {
        {"the settings window", &Window1::mnuReglages},
        {"the About box", &Window1::mnuAbout},
        {"a message box (no usage data)", &Window1::FilterPopularApps},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.window);
        bool shown = false;
        bool covered = false;
        const QWindow* parent = nullptr;
        // Modal windows run their own loop: they are looked at from inside it.
        QTimer::singleShot(0, [&] {
            shown = waitFor([&] { return otherWindow() != nullptr; });
            if (shown) {
                parent = otherWindow()->windowHandle()->transientParent();
                // Past weston's activation of the new window and the repaint.
                waitFor([] { return false; }, 500);
                covered = launcherOverThePanel(&seen);
                otherWindow()->close();
            }
        });
        (launcher->*row.item)()->trigger();
        if (!shown) // a window without a loop of its own
            QApplication::processEvents();
        ASSERT_TRUE(waitFor([&] { return shown; })) << "the window shows";
        // The compositor is told (xdg_toplevel.set_parent) whose window it is.
        EXPECT_EQ(parent, launcher->windowHandle()) << "the launcher is its parent";
        EXPECT_TRUE(covered) << "the panel shows over the launcher: " << seen.toStdString();
        ASSERT_TRUE(waitFor([] { return otherWindow() == nullptr; }));
    }
}

TEST(RealDisplayWayland, ACategorySubmenuOpensAsAChildOfTheViewMenu)
{
    // A popup must be the child of the popup that holds the grab, or Qt's
    // Wayland plugin warns and reparents it.
    Window1* launcher = Window1::Shared();
    QMenu* view = launcher->FiltersMenu()->menu();
    QMenu* categories = launcher->CategorySubItem()->menu();
    view->popup(QPoint(60, 30));
    ASSERT_TRUE(waitFor([&] { return view->isVisible(); }));
    view->setActiveAction(launcher->CategorySubItem());
    categories->popup(view->mapToGlobal(view->actionGeometry(launcher->CategorySubItem()).topRight()));
    ASSERT_TRUE(waitFor([&] { return categories->isVisible() && categories->windowHandle(); }));
    EXPECT_EQ(categories->windowHandle()->transientParent(), view->windowHandle());
    categories->close();
    view->close();
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    const QByteArray display = fixtureValue("WAYLAND_DISPLAY");
    const QByteArray runtime = fixtureValue("XDG_RUNTIME_DIR");
    if (display.isEmpty() || runtime.isEmpty()) {
        std::fprintf(stderr, "no Wayland display: the display fixture did not run\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "wayland");
    qputenv("WAYLAND_DISPLAY", display);
    qputenv("XDG_RUNTIME_DIR", runtime);
    qunsetenv("DISPLAY");
    TestEnvironment environment;
    // Eight sample applications, Charlie in Creativity.
    QTemporaryDir tree;
    const QString applications = tree.filePath(QStringLiteral("Applications"));
    QDir().mkpath(tree.filePath(QStringLiteral("System/Applications")));
    for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel"}) {
        sample_bundles::BundleSpec bundle;
        bundle.fileName = QString::fromLatin1(name) + QStringLiteral(".app");
        bundle.identifier = QStringLiteral("org.moxel.wayland.") + QString::fromLatin1(name);
        bundle.icns = sample_bundles::MakeIcns(QColor(40, 160, 90), sample_bundles::Shape::Circle);
        sample_bundles::WriteBundle(applications, bundle);
    }
    qputenv("MOXEL_SYSTEM_ROOT", tree.path().toLocal8Bit());
    Moxel app(argc, argv);
    app.Event_Opening();
    Window1::Shared();
    return RUN_ALL_TESTS();
}
