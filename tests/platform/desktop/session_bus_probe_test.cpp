#include "platform/desktop/session_bus.h"
#include "platform/linux/desktop/session_bus_instance.h"
#include "platform/linux/desktop/session_bus_probe.h"
#include "support/private_session_bus.h"
#include "support/scoped_environment.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

using platform::linux_impl::AskBus;
using platform::linux_impl::BusAnswer;
using platform::linux_impl::BusSocket;
using platform::linux_impl::HandOverTimeLeft;
using platform::linux_impl::SessionBusSocket;
using namespace std::chrono_literals;

TEST(SessionBusSocket, IsTheFirstUnixAddressOrTheRuntimeFoldersBusAndNothingElse)
{
    const QByteArray longest(107, 'p');
    const struct {
        const char* what;
        QByteArray address;
        QByteArray runtime;
        std::optional<BusSocket> socket;
    } rows[] = {
        {"a path", "unix:path=/run/user/1000/bus", "/run/user/9", BusSocket{"/run/user/1000/bus", false}},
        {"a path and a guid", "unix:path=/tmp/dbus-x7,guid=e744", "", BusSocket{"/tmp/dbus-x7", false}},
        {"the guid first", "unix:guid=e744,path=/tmp/b", "", BusSocket{"/tmp/b", false}},
        {"an abstract name", "unix:abstract=/tmp/dbus-Q1,guid=1", "", BusSocket{"/tmp/dbus-Q1", true}},
        {"escaped bytes", "unix:path=/tmp/a%20b%2c%3B", "", BusSocket{"/tmp/a b,;", false}},
        {"the first of two", "unix:path=/one;unix:path=/two", "", BusSocket{"/one", false}},
        {"no address", "", "/run/user/1000", BusSocket{"/run/user/1000/bus", false}},
        {"the longest path", "unix:path=" + longest, "", BusSocket{longest, false}},
        {"a path too long", "unix:path=" + longest + "p", "", std::nullopt},
        {"the longest abstract name", "unix:abstract=" + longest, "", BusSocket{longest, true}},
        {"an abstract name too long", "unix:abstract=" + longest + "p", "", std::nullopt},
        {"the longest runtime folder", "", longest.left(103), BusSocket{longest.left(103) + "/bus", false}},
        {"a runtime folder too long", "", longest.left(104), std::nullopt},
        {"neither", "", "", std::nullopt},
        {"another transport", "tcp:host=localhost,port=4000", "", std::nullopt},
        {"another transport first", "tcp:host=h,port=1;unix:path=/two", "", std::nullopt},
        {"a folder to listen in", "unix:tmpdir=/tmp", "", std::nullopt},
        {"autolaunch", "autolaunch:", "", std::nullopt},
        {"an empty path", "unix:path=", "", std::nullopt},
        {"path and abstract", "unix:path=/a,abstract=/b", "", std::nullopt},
        {"a byte that needs an escape", "unix:path=/tmp/a b", "", std::nullopt},
        {"a cut escape", "unix:path=/tmp/a%2", "", std::nullopt},
        {"a bad escape", "unix:path=/tmp/a%zz", "", std::nullopt},
        {"a NUL in a path", "unix:path=/tmp/a%00b", "", std::nullopt},
        {"a pair without a value", "unix:path", "", std::nullopt},
        {"an empty address first", ";unix:path=/two", "", std::nullopt},
        {"a long address", "unix:guid=" + QByteArray(5000, 'a') + ",path=/a", "", std::nullopt},
    };
    for (const auto& row : rows) {
        const std::optional<BusSocket> socket = SessionBusSocket(row.address, row.runtime);
        ASSERT_EQ(socket.has_value(), row.socket.has_value()) << row.what;
        if (socket) {
            EXPECT_EQ(socket->name, row.socket->name) << row.what;
            EXPECT_EQ(socket->abstract, row.socket->abstract) << row.what;
        }
    }
}

BusSocket socketOf(const PrivateSessionBus& bus)
{
    const std::optional<BusSocket> socket = SessionBusSocket(bus.address.toLocal8Bit(), QByteArray());
    EXPECT_TRUE(socket) << bus.address.toStdString();
    return socket.value_or(BusSocket{});
}

TEST(SessionBusAnswer, ABusAnswersAtOnceAndNoBusFailsAtOnce)
{
    ASSERT_TRUE(PrivateSessionBus::available()) << "dbus-daemon, from scripts/install-packages.sh";
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "the private bus did not start";
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(AskBus(socketOf(bus), 5s), BusAnswer::Answers);
    QTemporaryDir folder;
    EXPECT_EQ(AskBus(BusSocket{folder.filePath(QStringLiteral("no-bus")).toLocal8Bit(), false}, 5s),
              BusAnswer::Unreachable);
    EXPECT_EQ(AskBus(BusSocket{"moxel-test-no-such-abstract-name", true}, 5s), BusAnswer::Unreachable);
    // Well short of the bound that a wait would have taken.
    EXPECT_LT(waited.elapsed(), 4000);
}

// A stopped daemon: the kernel takes the connection, nothing ever answers.
TEST(SessionBusAnswer, AStoppedBusIsSilentOnceTheTimeGivenHasPassed)
{
    ASSERT_TRUE(PrivateSessionBus::available()) << "dbus-daemon, from scripts/install-packages.sh";
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "the private bus did not start";
    const BusSocket socket = socketOf(bus);
    bus.hang(true);
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(AskBus(socket, 300ms), BusAnswer::Silent);
    // The probe waits on the same monotonic clock, to the end of its time.
    EXPECT_GE(waited.elapsed(), 300);
    EXPECT_LT(waited.elapsed(), 3000) << "waited past the time given";
    bus.hang(false);
    EXPECT_EQ(AskBus(socket, 5s), BusAnswer::Answers) << "the daemon answers again once it goes on";
}

// A daemon that answers the start's question late: the claim that follows
// is given only what is left of the one bound, so the start waits no longer
// than the bound in all.
TEST(SessionBusAnswer, AQuestionAnsweredLateLeavesTheHandOverOnlyWhatIsLeftOfItsBound)
{
    ASSERT_TRUE(PrivateSessionBus::available()) << "dbus-daemon, from scripts/install-packages.sh";
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "the private bus did not start";
    const ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address.toLocal8Bit());
    const qint64 bound = platform::SessionBusInstance::kAnswerWithin.count();
    bus.hang(true);
    std::thread goesOn([&] {
        std::this_thread::sleep_for(1s);
        bus.hang(false);
    });
    QElapsedTimer waited;
    waited.start();
    platform::LeaveASilentSessionBusAside();
    const qint64 elapsed = waited.elapsed();
    goesOn.join();
    ASSERT_LT(elapsed, bound) << "the bus answered within the bound";
    EXPECT_LE(HandOverTimeLeft().count(), bound - 900);
    EXPECT_GE(HandOverTimeLeft().count() + elapsed, bound - 1);
}

} // namespace
