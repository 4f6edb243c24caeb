#include "platform/desktop/session_bus.h"
#include "platform/desktop/single_instance.h"
#include "platform/linux/desktop/session_bus_watch.h"
#include "support/child_within.h"
#include "support/private_session_bus.h"
#include "support/scoped_environment.h"
#include "support/scripted_session_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using StopsAfter = ScriptedSessionBus::StopsAfter;

// The child's exit status: the time the start took on the bus, in tenths of
// a second, plus kStillConnected when Qt's connection is still up after.
constexpr int kStillConnected = 100;

// What the start does on the session bus before its window shows, in a child
// of its own (Qt connects once a process): the question and Qt's connection,
// the call Qt's accessibility bridge makes under X11, the hand-over.
int startOnTheBus()
{
    QElapsedTimer took;
    took.start();
    platform::LeaveASilentSessionBusAside();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface())
        bus.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus"));
    platform::SessionBusStartIsOver();
    platform::use<platform::SingleInstance>().claim(QStringLiteral("fr.moxel.test.watch"),
                                                    [](const platform::ActivationTokens&) { return true; });
    const int tenths = int(std::min<qint64>(took.elapsed() / 100, kStillConnected - 1));
    return tenths + (QDBusConnection::sessionBus().isConnected() ? kStillConnected : 0);
}

// Whatever a bus does once it has answered the start's question, the start
// is over within the question's 5 s (and a little for the rest): the bus
// then set aside for the run. A bus that answers in time, even slowly, is
// kept.
TEST(SessionBusStart, EveryStallAfterTheQuestionEndsWithinTheBound)
{
    ASSERT_TRUE(PrivateSessionBus::available()) << "dbus-daemon, from scripts/install-packages.sh";
    PrivateSessionBus working;
    ASSERT_FALSE(working.address.isEmpty()) << "the private bus did not start";
    const ScriptedSessionBus firstLine(StopsAfter::FirstLine);
    const ScriptedSessionBus auth(StopsAfter::Auth);
    const ScriptedSessionBus hello(StopsAfter::Hello);
    const ScriptedSessionBus late(StopsAfter::Nothing, 2s);
    const ScriptedSessionBus slow(StopsAfter::Nothing, 200ms);
    const struct {
        const char* what;
        QString address;
        bool kept;
        int atMostTenths;
    } rows[] = {
        {"a working daemon", working.address, true, 20},
        {"a daemon answering each line and call within 200 ms", slow.address, true, 40},
        {ScriptedSessionBus::describe(StopsAfter::FirstLine), firstLine.address, false, 60},
        {ScriptedSessionBus::describe(StopsAfter::Auth), auth.address, false, 60},
        {ScriptedSessionBus::describe(StopsAfter::Hello), hello.address, false, 60},
        {"a daemon answering each line and call after 2 s", late.address, false, 60},
    };
    for (const auto& row : rows) {
        ASSERT_FALSE(row.address.isEmpty()) << row.what;
        const ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", row.address.toLocal8Bit());
        const std::optional<int> ended = RunInChildWithin(startOnTheBus, 15s);
        if (!ended) {
            ADD_FAILURE() << row.what << ": the start was still waiting after 15 s";
            continue;
        }
        EXPECT_EQ(*ended >= kStillConnected, row.kept) << row.what;
        EXPECT_LE(*ended % kStillConnected, row.atMostTenths) << row.what << " (tenths of a second)";
    }
}

// Only the sockets opened since are shut down, and they stay open (their
// holder closes them): one end sees the other gone.
TEST(SessionBusStart, TheWatchShutsDownOnlyTheSocketsOpenedSince)
{
    int before[2] = {-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, before), 0);
    const std::set<ino_t> open = platform::linux_impl::OpenStreamSockets();
    int since[2] = {-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, since), 0);
    EXPECT_EQ(platform::linux_impl::ShutDownStreamSocketsOpenedSince(open), 2);
    char byte = 0;
    EXPECT_EQ(::recv(since[0], &byte, 1, MSG_DONTWAIT), 0) << "the peer is gone";
    EXPECT_LT(::send(since[0], "x", 1, MSG_NOSIGNAL), 0);
    EXPECT_EQ(::send(before[0], "x", 1, MSG_NOSIGNAL), 1) << "a socket open before is left alone";
    EXPECT_EQ(::recv(before[1], &byte, 1, MSG_DONTWAIT), 1);
    for (const int fd : {before[0], before[1], since[0], since[1]})
        EXPECT_EQ(::close(fd), 0);
}

// Past its deadline the watch goes on cutting what opens until the start is
// over: a connection begun as the bound ran out (a daemon answering the
// question at its last moment) is not waited on for good. Ended in time, it
// touches nothing.
TEST(SessionBusStart, PastItsDeadlineTheWatchCutsWhatOpensUntilTheStartIsOver)
{
    using platform::linux_impl::SessionBusWatch;
    const auto peerGone = [](int fd) {
        char byte = 0;
        return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
    };
    {
        SessionBusWatch watch(std::chrono::steady_clock::now());
        std::this_thread::sleep_for(50ms);
        int late[2] = {-1, -1};
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, late), 0);
        QElapsedTimer waited;
        waited.start();
        while (!peerGone(late[0]) && waited.elapsed() < 5000)
            std::this_thread::sleep_for(5ms);
        EXPECT_TRUE(peerGone(late[0])) << "a socket opened after the deadline is cut";
        EXPECT_TRUE(watch.end());
        for (const int fd : late)
            ::close(fd);
    }
    SessionBusWatch watch(std::chrono::steady_clock::now() + 10s);
    int kept[2] = {-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, kept), 0);
    EXPECT_FALSE(watch.end());
    EXPECT_EQ(::send(kept[0], "x", 1, MSG_NOSIGNAL), 1) << "ended in time, the watch cut nothing";
    for (const int fd : kept)
        ::close(fd);
}

} // namespace
