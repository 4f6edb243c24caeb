#include "launcher_fixture.h"

#include "platform/core/errors.h"
#include "text/search_folding.h"
#include "widgets/canvas.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

QRectF FakeScreens::mainScreenFrame()
{
    if (!hasMainScreen)
        throw NilObjectError(QStringLiteral("There is no main screen"));
    return mainFrame;
}

void LauncherTest::TearDown()
{
    // An error that reached the framework would otherwise pass unseen.
    EXPECT_FALSE(log.contains(QStringLiteral("Unhandled error"))) << log.lines.join(u'\n').toStdString();
}

Window1& LauncherTest::open(int width, int height)
{
    window = std::make_unique<Window1>();
    window->Timer1()->stop();
    window->findChild<QTimer*>(QStringLiteral("TimerOptionKey"))->stop();
    TestAccess::sharedInstance() = window.get();
    window->show();
    window->resize(width, height);
    QApplication::processEvents();
    EXPECT_EQ(window->Canvas1()->size(), QSize(width, height));
    return *window;
}

AppList LauncherTest::records(int count, bool withBundles)
{
    AppList list;
    for (int i = 0; i < count; ++i) {
        auto app = std::make_shared<AppInfo>();
        app->nom = QStringLiteral("App %1").arg(i);
        app->nomPlie = PlierPourRecherche(app->nom); // as the scan folds it, for the search
        app->chemin = bundles.filePath(app->nom + QStringLiteral(".app"));
        if (withBundles)
            QDir().mkpath(app->chemin + QStringLiteral("/Contents"));
        app->typeApp = kTypeThirdParty;
        list.push_back(app);
    }
    return list;
}

void LauncherTest::showView(AppList view, qint64 page)
{
    window->toutesLesApps = std::move(view);
    window->CalculerDimensionsCanvas();
    window->AfficherPage(page);
}

void LauncherTest::press(int x, int y, Qt::MouseButton button)
{
    const QPointF at(x, y);
    QMouseEvent event(QEvent::MouseButtonPress, at, window->Canvas1()->mapToGlobal(at), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(window->Canvas1(), &event);
}

void LauncherTest::moveTo(int x, int y)
{
    const QPointF at(x, y);
    QMouseEvent event(QEvent::MouseMove, at, window->Canvas1()->mapToGlobal(at), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window->Canvas1(), &event);
}

void LauncherTest::wheel(int right, int down)
{
    const QPointF at(700, 400);
    // Qt counts a scroll to the right or down as negative. The window system's
    // wheel events rise from the canvas to the window; a sent one does not.
    QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(-right, -down), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window.get(), &event);
}

QColor LauncherTest::shownAt(QPoint at)
{
    QApplication::processEvents();
    return window->screen()->grabWindow(window->winId()).toImage().pixelColor(at);
}

void LauncherTest::countPaints()
{
    QApplication::processEvents();
    // An update still waiting for the platform's next frame would otherwise
    // be counted as a paint of the step under test; painting now flushes it.
    window->repaint();
    paints_ = 0;
    Canvas* canvas = window->Canvas1();
    auto paint = canvas->onPaint;
    canvas->onPaint = [this, paint](QPainter& g) {
        ++paints_;
        paint(g);
    };
}

int LauncherTest::paints()
{
    QApplication::processEvents();
    return paints_;
}
