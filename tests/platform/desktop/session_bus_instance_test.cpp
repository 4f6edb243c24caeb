#include "platform/linux/desktop/session_bus_instance.h"
#include "support/doubles.h"
#include "support/private_session_bus.h"
#include "support/scoped_environment.h"

#include "platform/system/clock.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <climits>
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

// The platform's clock as the claim reads it, from the thread it runs on:
// what the test says has passed, plus the machine's own time when it runs.
class LaggingClock : public platform::Clock {
public:
    explicit LaggingClock(bool runs) : runs_(runs), scope_(*this) {}
    qint64 microseconds() override
    {
        const auto machine = runs_ ? std::chrono::steady_clock::now().time_since_epoch()
                                   : std::chrono::steady_clock::duration(0);
        return std::chrono::duration_cast<std::chrono::microseconds>(machine + lag_.load()).count();
    }
    void pass(std::chrono::milliseconds time) { lag_ = lag_.load() + time; }

private:
    const bool runs_;
    std::atomic<std::chrono::microseconds> lag_{std::chrono::microseconds(0)};
    platform::ScopedService<platform::Clock> scope_;
};

// A program that owns the launcher's name and answers Activate with the
// error a bus gives for a name without owner: each answer `late` by the
// clock, only the first `answered` calls answered, each `delay` after it
// came (on this thread's events).
class ErringOwner : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    ErringOwner(LaggingClock& clock, std::chrono::milliseconds late, int answered, std::chrono::milliseconds delay)
        : clock_(clock), late_(late), answered_(answered), delay_(delay)
    {
    }
    std::atomic<int> calls = 0;

public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap&)
    {
        if (++calls > answered_) {
            setDelayedReply(true); // never answered
            return;
        }
        setDelayedReply(true);
        QTimer::singleShot(delay_, this, [this, call = message(), bus = connection()] {
            clock_.pass(late_);
            bus.send(call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
                                           QStringLiteral("The name is not activatable")));
        });
    }

private:
    LaggingClock& clock_;
    std::chrono::milliseconds late_;
    int answered_;
    std::chrono::milliseconds delay_;
};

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

// An owner that answers with an error reads as a copy that quit meanwhile,
// and the claim is tried again: every try comes out of the one bound.
TEST_F(SessionBusCopy, AnOwnerThatAnswersWithErrorsKeepsTheLaterStartOnlyItsBoundInAll)
{
    const QString outOfTime = QStringLiteral("Moxel déjà ouvert n'a pas répondu en 5 s, celui-ci s'ouvre aussi");
    const QString noReply = kDidNotComeForward + QStringLiteral("org.freedesktop.DBus.Error.NoReply: ");
    const struct {
        const char* owner;
        bool clockRuns;                  // or moves only as the owner says
        std::chrono::milliseconds bound;
        std::chrono::milliseconds late;  // by the clock, at each answer
        int answered;
        std::chrono::milliseconds delay; // on this thread's events
        std::optional<int> calls;        // when the clock alone decides
        QString log;                     // how the log line starts
    } rows[] = {
        // The owner of the report answered 4 s late: the second answer
        // comes past the bound, and no third call is made.
        {"an error 3 s late each time", false, 5s, 3s, INT_MAX, 0ms, 2, outOfTime},
        // The second call is given the 200 ms left, not 5 s.
        {"an error 4.8 s late, then nothing", false, 5s, 4800ms, 1, 0ms, 2, noReply},
        {"an error 700 ms after each call", true, 1s, 0ms, INT_MAX, 700ms, std::nullopt,
         QStringLiteral("Moxel déjà ouvert n")},
    };
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.owner);
        const QString suffix = QString::number(index++);
        LaggingClock clock(row.clockRuns);
        ErringOwner owner(clock, row.late, row.answered, row.delay);
        QDBusConnection ownerBus = bus.connect(QStringLiteral("owner-") + suffix);
        ASSERT_TRUE(ownerBus.registerObject(QStringLiteral("/fr/moxel/launcher"), &owner,
                                            QDBusConnection::ExportScriptableSlots));
        // The previous row's owner may still be leaving the name.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return ownerBus.interface()->registerService(kName).value() == QDBusConnectionInterface::ServiceRegistered;
        }, 5000));
        SessionBusInstance later(bus.connect(QStringLiteral("later-") + suffix), row.bound);
        LogCapture log;
        QElapsedTimer waited;
        waited.start();
        EXPECT_EQ(claimBeside(later), Claim::Alone);
        // Two answers take longer than the bound in every row.
        EXPECT_LE(owner.calls, 2) << "asked again past the bound";
        if (row.calls)
            EXPECT_EQ(owner.calls, *row.calls);
        EXPECT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines.value(0).startsWith(row.log)) << log.lines.value(0).toStdString();
        // Well short of the 5 s the last call would wait if given the whole
        // bound again, however busy the machine.
        EXPECT_LT(waited.elapsed(), 4000) << "a call waited past what was left of the bound";
        QDBusConnection::disconnectFromBus(ownerBus.name()); // leaves the name to the next row
    }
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

#include "session_bus_instance_test.moc"
