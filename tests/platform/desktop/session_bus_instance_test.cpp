#include "platform/linux/desktop/session_bus_instance.h"
#include "support/doubles.h"
#include "support/private_session_bus.h"
#include "support/scoped_environment.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

using platform::ActivationTokens;
using platform::SessionBusInstance;
using Claim = platform::SingleInstance::Claim;
using namespace std::chrono_literals;

const QString kName = QStringLiteral("fr.moxel.launcher");
const QString kDidNotComeForward =
    QStringLiteral("Moxel déjà ouvert n'est pas venu au premier plan, celui-ci s'ouvre aussi : ");

// A bus of the test's own, with the named connections it opened closed
// before it stops.
class Bus : public PrivateSessionBus {
public:
    ~Bus()
    {
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
    }
    QDBusConnection connect(const QString& name)
    {
        names_.append(name);
        return QDBusConnection::connectToBus(address, name);
    }

private:
    QStringList names_;
};

// A later start's claim, run on a thread of its own while this one serves
// the running copy's events (or, with `serve` false, stays busy, as a copy
// that hangs does).
Claim claimBeside(SessionBusInstance& later, bool serve = true)
{
    std::atomic<bool> done = false;
    Claim claim = Claim::Running;
    std::thread start([&] {
        claim = later.claim(kName, [](const ActivationTokens&) { return true; });
        done = true;
    });
    if (serve)
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 20000));
    start.join();
    return claim;
}

class SessionBusCopy : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PrivateSessionBus::available()) << "dbus-daemon, from scripts/install-packages.sh";
        ASSERT_FALSE(bus.address.isEmpty()) << "the private bus did not start";
    }

    Bus bus;
    QList<ActivationTokens> forward;
    bool ending = false;
    std::function<bool(const ActivationTokens&)> record = [this](const ActivationTokens& tokens) {
        forward.append(tokens);
        return !ending;
    };
};

TEST_F(SessionBusCopy, TheFirstStartRunsAndALaterOneHandsOverItsTokensAndEnds)
{
    SessionBusInstance running(bus.connect(QStringLiteral("running")), 5s);
    ASSERT_EQ(running.claim(kName, record), Claim::Running);
    EXPECT_TRUE(forward.isEmpty());

    const ScopedEnv activation("XDG_ACTIVATION_TOKEN", "wayland-token-7f3a");
    const ScopedEnv startup("DESKTOP_STARTUP_ID", "openbox-1234-host-moxel-0_TIME5678");
    SessionBusInstance later(bus.connect(QStringLiteral("later")), 5s);
    LogCapture log;
    EXPECT_EQ(claimBeside(later), Claim::HandedOver);
    ASSERT_EQ(forward.size(), 1) << "the running copy was asked to come forward once";
    EXPECT_EQ(forward[0].activationToken, QStringLiteral("wayland-token-7f3a"));
    EXPECT_EQ(forward[0].startupId, QStringLiteral("openbox-1234-host-moxel-0_TIME5678"));
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("Moxel déjà ouvert : mis au premier plan")});

    // The later start let go of everything: the name is still the first's.
    SessionBusInstance third(bus.connect(QStringLiteral("third")), 5s);
    const ScopedEnv noActivation("XDG_ACTIVATION_TOKEN", QByteArray());
    const ScopedEnv noStartup("DESKTOP_STARTUP_ID", QByteArray());
    EXPECT_EQ(claimBeside(third), Claim::HandedOver);
    ASSERT_EQ(forward.size(), 2);
    EXPECT_TRUE(forward[1].activationToken.isEmpty()) << "no token given, none handed on";
    EXPECT_TRUE(forward[1].startupId.isEmpty());
}

// What a desktop calls for an application it starts through D-Bus: the
// standard interface at the path desktops derive from the name.
TEST_F(SessionBusCopy, TheRunningCopyAnswersTheDesktopsOwnActivateCall)
{
    SessionBusInstance running(bus.connect(QStringLiteral("running")), 5s);
    ASSERT_EQ(running.claim(kName, record), Claim::Running);
    QDBusConnection desktop = bus.connect(QStringLiteral("desktop"));
    QDBusMessage activate = QDBusMessage::createMethodCall(kName, QStringLiteral("/fr/moxel/launcher"),
                                                           QStringLiteral("org.freedesktop.Application"),
                                                           QStringLiteral("Activate"));
    activate << QVariantMap{{QStringLiteral("activation-token"), QStringLiteral("t-1")},
                            {QStringLiteral("other-key"), 12}};
    QDBusPendingCall call = desktop.asyncCall(activate, 5000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return call.isFinished(); }, 10000));
    EXPECT_FALSE(call.isError()) << call.error().message().toStdString();
    ASSERT_EQ(forward.size(), 1);
    EXPECT_EQ(forward[0].activationToken, QStringLiteral("t-1"));
}

TEST_F(SessionBusCopy, WhenTheRunningCopyDoesNotAnswerTheLaterStartWaitsOnlyItsBoundAndRuns)
{
    SessionBusInstance running(bus.connect(QStringLiteral("running")), 5s);
    ASSERT_EQ(running.claim(kName, record), Claim::Running);
    SessionBusInstance later(bus.connect(QStringLiteral("later")), 300ms);
    LogCapture log;
    QElapsedTimer waited;
    waited.start();
    // This thread, the running copy's, stays busy the whole time.
    EXPECT_EQ(claimBeside(later, false), Claim::Alone);
    // Qt times the call with a coarse timer, which may fire 5 % early.
    EXPECT_GE(waited.elapsed(), 250);
    EXPECT_LT(waited.elapsed(), 3000) << "waited past its bound";
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith(kDidNotComeForward + QStringLiteral("org.freedesktop.DBus.Error.NoReply: ")))
        << log.lines[0].toStdString();
}

// The launcher quits after a launch; a start at that moment must not hand
// over to a copy about to end.
TEST_F(SessionBusCopy, ARunningCopyThatIsEndingLetsTheLaterStartRun)
{
    SessionBusInstance running(bus.connect(QStringLiteral("running")), 5s);
    ASSERT_EQ(running.claim(kName, record), Claim::Running);
    ending = true;
    SessionBusInstance later(bus.connect(QStringLiteral("later")), 5s);
    LogCapture log;
    EXPECT_EQ(claimBeside(later), Claim::Alone);
    EXPECT_EQ(forward.size(), 1);
    EXPECT_EQ(log.lines,
              QStringList{kDidNotComeForward + QStringLiteral("org.freedesktop.DBus.Error.Failed: Moxel se ferme")});
}

TEST_F(SessionBusCopy, AnOwnerOfTheNameThatIsNoLauncherLetsTheStartRun)
{
    // Some program holds the name and exports nothing behind it.
    QDBusConnection squatter = bus.connect(QStringLiteral("squatter"));
    ASSERT_TRUE(squatter.interface()->registerService(kName).isValid());
    SessionBusInstance later(bus.connect(QStringLiteral("later")), 5s);
    LogCapture log;
    EXPECT_EQ(claimBeside(later), Claim::Alone);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith(kDidNotComeForward));
    EXPECT_TRUE(forward.isEmpty());
}

TEST_F(SessionBusCopy, TheNameIsFreeOnceTheRunningCopyHasGone)
{
    {
        SessionBusInstance running(bus.connect(QStringLiteral("running")), 5s);
        ASSERT_EQ(running.claim(kName, record), Claim::Running);
        QDBusConnection::disconnectFromBus(QStringLiteral("running"));
    }
    SessionBusInstance next(bus.connect(QStringLiteral("next")), 5s);
    QDBusConnection watcher = bus.connect(QStringLiteral("watcher"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.interface()->isServiceRegistered(kName).value(); }, 5000));
    EXPECT_EQ(claimBeside(next), Claim::Running);
}

TEST(SessionBusCopyWithoutABus, EveryStartRunsAtOnce)
{
    QTemporaryDir folder;
    const QString connection = QStringLiteral("nowhere");
    SessionBusInstance alone(QDBusConnection::connectToBus(NoSessionBusIn(folder.path()), connection), 5s);
    LogCapture log;
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(alone.claim(kName, [](const ActivationTokens&) { return true; }), Claim::Alone);
    // Well short of the 5 s a start that waited for an answer would take.
    EXPECT_LT(waited.elapsed(), 3000) << "waited for a bus that is not there";
    EXPECT_TRUE(log.lines.isEmpty()) << "a session without a bus is no fault";
    QDBusConnection::disconnectFromBus(connection);
}

TEST(SessionBusCopyNames, ThePathIsTheNameWithSlashesForDotsAndUnderscoresForDashes)
{
    EXPECT_EQ(SessionBusInstance::objectPath(kName), QStringLiteral("/fr/moxel/launcher"));
    EXPECT_EQ(SessionBusInstance::objectPath(QStringLiteral("org.example.my-app")),
              QStringLiteral("/org/example/my_app"));
}

TEST(SessionBusCopyTokens, OnlyShortTextWithoutControlCharactersIsATokenAndOnlyGivenOnesAreSent)
{
    const struct {
        const char* what;
        QVariant value;
        QString kept;
    } rows[] = {
        {"a token as desktops make them", QStringLiteral("kwin-7f3a_TIME1234"), QStringLiteral("kwin-7f3a_TIME1234")},
        {"one of 1024 characters", QString(1024, QLatin1Char('a')), QString(1024, QLatin1Char('a'))},
        {"one of 1025 characters", QString(1025, QLatin1Char('a')), QString()},
        {"one with a line break", QStringLiteral("abc\ndef"), QString()},
        {"one with an escape", QStringLiteral("abc\x1b[2Jdef"), QString()},
        {"a number", QVariant(42), QString()},
        {"nothing", QVariant(), QString()},
    };
    for (const auto& row : rows) {
        QVariantMap data;
        if (row.value.isValid()) {
            data.insert(QStringLiteral("activation-token"), row.value);
            data.insert(QStringLiteral("desktop-startup-id"), row.value);
        }
        const ActivationTokens tokens = SessionBusInstance::tokensFrom(data);
        EXPECT_EQ(tokens.activationToken, row.kept) << row.what;
        EXPECT_EQ(tokens.startupId, row.kept) << row.what;
    }

    EXPECT_EQ(SessionBusInstance::platformData({QStringLiteral("t"), QString()}),
              (QVariantMap{{QStringLiteral("activation-token"), QStringLiteral("t")}}));
    EXPECT_EQ(SessionBusInstance::platformData({QString(), QStringLiteral("s")}),
              (QVariantMap{{QStringLiteral("desktop-startup-id"), QStringLiteral("s")}}));
    EXPECT_TRUE(SessionBusInstance::platformData({}).isEmpty());
}

TEST(SessionBusCopyWindow, TheWindowComesBackFromTheDockAndIsActivated)
{
    QTemporaryDir folder;
    SessionBusInstance instance(QDBusConnection::connectToBus(NoSessionBusIn(folder.path()), "window-test"), 5s);
    QWidget launcher;
    QWidget other;
    launcher.show();
    other.show();
    for (const bool minimised : {false, true}) {
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }, 5000));
        if (minimised) {
            launcher.setWindowState(launcher.windowState() | Qt::WindowMinimized);
            ASSERT_TRUE(launcher.isMinimized());
        }
        instance.bringForward(launcher, {});
        EXPECT_FALSE(launcher.isMinimized()) << minimised;
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &launcher; }, 5000)) << minimised;
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("window-test"));
}

} // namespace
