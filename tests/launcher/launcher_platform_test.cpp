#include "launcher/window1.h"
#include "platform/system/clock.h"
#include "platform/desktop/event_loop.h"
#include "platform/desktop/presentation.h"
#include "platform/desktop/screen.h"
#include "platform/desktop/workspace.h"
#include "marking_bundle.h"
#include "support/child_within.h"
#include "support/doubles.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Takes the desktop's default handler's place for file URLs, so that a test
// sees what would have been opened without opening it.
class DefaultHandler : public QObject {
    Q_OBJECT
public:
    DefaultHandler() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~DefaultHandler() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList opened;

public slots:
    void open(const QUrl& url) { opened.append(url.toLocalFile()); }
};

platform::Workspace& workspace()
{
    return platform::defaultImplementation<platform::Workspace>();
}

TEST(LinuxWorkspace, StartsTheBundlesExecutable)
{
    DefaultHandler handler;
    MarkingBundle bundle(QStringLiteral("marker"));
    EXPECT_TRUE(workspace().openWithActivation(bundle.path));
    EXPECT_TRUE(bundle.marked());
    EXPECT_TRUE(handler.opened.isEmpty());
}

TEST(LinuxWorkspace, AnythingElseGoesToTheDesktopsDefaultHandler)
{
    const struct {
        QString executable;
        bool runnable;
        const char* reads;
    } rows[] = {
        {QStringLiteral("marker"), false, "an executable without its execute permission"},
        {QStringLiteral("missing"), true, "a name that matches no file"},
        {QStringLiteral("../MacOS/marker"), true, "a name that leads out of Contents/MacOS"},
        {QString(), true, "no name at all"},
    };
    for (const auto& row : rows) {
        DefaultHandler handler;
        MarkingBundle bundle(row.executable, row.runnable);
        workspace().openWithActivation(bundle.path);
        EXPECT_EQ(handler.opened, QStringList{bundle.path}) << row.reads;
        EXPECT_FALSE(QFile::exists(bundle.mark)) << row.reads;
    }

    DefaultHandler handler;
    QTemporaryDir folder;
    const QString document = folder.filePath(QStringLiteral("notes.txt"));
    QFile(document).open(QIODevice::WriteOnly);
    workspace().openWithActivation(document);
    EXPECT_EQ(handler.opened, QStringList{document}) << "a plain file";

    // A pipe in place of Info.plist names no program; opening it would wait for a writer.
    DefaultHandler pipeHandler;
    MarkingBundle piped(QStringLiteral("marker"));
    const QString info = piped.path + QStringLiteral("/Contents/Info.plist");
    ASSERT_TRUE(QFile::remove(info));
    ASSERT_EQ(mkfifo(QFile::encodeName(info).constData(), 0600), 0);
    ASSERT_TRUE(ComesBackWithin([&] { workspace().openWithActivation(piped.path); }, std::chrono::seconds(5)))
        << "the read waited on the pipe";
    workspace().openWithActivation(piped.path);
    EXPECT_EQ(pipeHandler.opened, QStringList{piped.path}) << "an Info.plist that is a pipe";
}

TEST(QtScreens, MainScreenIsThePrimaryScreen)
{
    platform::Screens& screens = platform::defaultImplementation<platform::Screens>();
    const QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(screens.mainScreenFrame(), QRectF(primary->geometry()));
    ASSERT_FALSE(screens.screens().isEmpty());
    EXPECT_EQ(screens.screens().first(), primary->geometry());
}

TEST(FullScreenPresentation, HidingTheDesktopsBarsShowsTheWindowFullScreen)
{
    platform::Presentation& presentation = platform::defaultImplementation<platform::Presentation>();
    QWidget window;
    window.show();
    presentation.setPresentationOptions(window, 5);
    EXPECT_TRUE(window.windowState() & Qt::WindowFullScreen);
    presentation.setPresentationOptions(window, 0);
    EXPECT_FALSE(window.windowState() & Qt::WindowFullScreen);
}

TEST(MonotonicClock, CountsFromBeforeTheProgramStarted)
{
    platform::Clock& clock = platform::defaultImplementation<platform::Clock>();
    const qint64 first = clock.microseconds();
    // So the first wheel turn is never held back as if one had just happened.
    EXPECT_GT(first, 300'000);
    QThread::msleep(2);
    EXPECT_GE(clock.microseconds() - first, 2'000);
}

TEST(QtEventLoop, CloseEndsTheRunningLoopWithExitCodeZero)
{
    LogCapture log;
    Window1 window;
    window.Timer1()->stop();
    window.findChild<QTimer*>(QStringLiteral("TimerOptionKey"))->stop();
    QTimer::singleShot(0, &window, [&window] { window.FermetureSecurisee(); });
    // Should the close not quit, this ends the loop with another code.
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    fallback.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(window.mFermetureEnCours);
}

} // namespace

#include "launcher_platform_test.moc"
