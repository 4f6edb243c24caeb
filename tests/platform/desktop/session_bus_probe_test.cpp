#include "platform/desktop/session_bus.h"
#include "platform/linux/desktop/session_bus_instance.h"
#include "platform/linux/desktop/session_bus_probe.h"
#include "support/doubles.h"
#include "support/private_session_bus.h"
#include "support/scoped_environment.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using platform::linux_impl::AskSessionBus;
using platform::linux_impl::AuthReply;
using platform::linux_impl::BusAnswer;
using platform::linux_impl::BusDestination;
using platform::linux_impl::BusPassedOver;
using platform::linux_impl::BusSocket;
using platform::linux_impl::BusTcp;
using platform::linux_impl::BusUnchecked;
using platform::linux_impl::HandOverTimeLeft;
using platform::linux_impl::ReadAuthReply;
using platform::linux_impl::SessionBusDestinations;
using namespace std::chrono_literals;

std::string describe(const std::vector<BusDestination>& destinations)
{
    std::string text;
    for (const BusDestination& destination : destinations) {
        if (const auto* socket = std::get_if<BusSocket>(&destination))
            text += (socket->abstract ? "abstract " : "path ") + socket->name.toStdString();
        else if (const auto* tcp = std::get_if<BusTcp>(&destination))
            text += "tcp " + tcp->host.toStdString() + " " + tcp->port.toStdString() + " family "
                    + std::to_string(tcp->family) + (tcp->nonceFile ? " nonce " + tcp->nonceFile->toStdString() : "");
        else if (const auto* unchecked = std::get_if<BusUnchecked>(&destination))
            text += "unchecked " + unchecked->what.toStdString();
        else
            text += "passed over";
        text += "; ";
    }
    return text;
}

// A socket bound where the runtime folder's bus would be.
class RuntimeFolder {
public:
    explicit RuntimeFolder(bool withSocket)
    {
        if (!withSocket)
            return;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = bus();
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path.data();
    }
    ~RuntimeFolder()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    QByteArray path() const { return folder_.path().toLocal8Bit(); }
    QByteArray bus() const { return path() + "/bus"; }

private:
    QTemporaryDir folder_;
    int fd_ = -1;
};

TEST(SessionBusSocket, AreTheDestinationsLibdbusTriesInOrder)
{
    const RuntimeFolder runtime(true);
    const RuntimeFolder emptyRuntime(false);
    const RuntimeFolder plainFileRuntime(false);
    QFile plainBus(QString::fromLocal8Bit(plainFileRuntime.bus()));
    ASSERT_TRUE(plainBus.open(QIODevice::WriteOnly));
    const QByteArray longest(99, 'p');
    const auto path = [](const QByteArray& name) { return BusSocket{name, false}; };
    const auto abstract = [](const QByteArray& name) { return BusSocket{name, true}; };
    const auto tcp = [](const QByteArray& host, const QByteArray& port, int family = AF_UNSPEC,
                        std::optional<QByteArray> nonce = std::nullopt) {
        return BusTcp{host, port, family, std::move(nonce)};
    };
    const BusDestination passed = BusPassedOver{};
    const BusDestination notWellFormed = BusUnchecked{QStringLiteral("adresse mal formée")};
    const struct {
        const char* what;
        QByteArray address;
        QByteArray runtime;
        QByteArray display;
        std::vector<BusDestination> destinations;
    } rows[] = {
        {"a path", "unix:path=/run/user/1000/bus", "/run/user/9", "", {path("/run/user/1000/bus")}},
        {"a path and a guid", "unix:path=/tmp/dbus-x7,guid=e744", "", "", {path("/tmp/dbus-x7")}},
        {"the guid first", "unix:guid=e744,path=/tmp/b", "", "", {path("/tmp/b")}},
        {"an abstract name", "unix:abstract=/tmp/dbus-Q1,guid=1", "", "", {abstract("/tmp/dbus-Q1")}},
        {"escaped bytes, in either case", "unix:path=/tmp/a%20b%2c%3B%2F", "", "", {path("/tmp/a b,;/")}},
        {"each of two, in order", "unix:path=/one;unix:path=/two", "", "", {path("/one"), path("/two")}},
        {"a trailing semicolon", "unix:path=/one;", "", "", {path("/one")}},
        {"a key given twice: the first", "unix:path=/one,path=/two", "", "", {path("/one")}},
        {"no address: the runtime folder's socket", "", runtime.path(), "", {path(runtime.bus())}},
        {"no address, no socket there, no display", "", emptyRuntime.path(), "", {passed}},
        {"no address, a file that is no socket", "", plainFileRuntime.path(), "", {passed}},
        {"no address, no socket there: autolaunch", "", emptyRuntime.path(), ":0",
         {BusUnchecked{QStringLiteral("autolaunch")}}},
        {"neither address nor runtime folder", "", "", "", {passed}},
        {"the longest path libdbus takes", "unix:path=" + longest, "", "", {path(longest)}},
        {"a path too long for libdbus", "unix:path=" + longest + "p", "", "", {passed}},
        {"the longest abstract name", "unix:abstract=" + longest.left(98), "", "", {abstract(longest.left(98))}},
        {"an abstract name too long", "unix:abstract=" + longest, "", "", {passed}},
        {"a NUL in a path ends it", "unix:path=/tmp/a%00b", "", "", {path("/tmp/a")}},
        {"tcp", "tcp:host=localhost,port=4000", "", "", {tcp("localhost", "4000")}},
        {"tcp to localhost by default", "tcp:port=4000", "", "", {tcp("localhost", "4000")}},
        {"tcp, one family", "tcp:host=127.0.0.1,port=1,family=ipv4;tcp:host=%3a%3a1,port=2,family=ipv6", "", "",
         {tcp("127.0.0.1", "1", AF_INET), tcp("::1", "2", AF_INET6)}},
        {"tcp, an unknown family", "tcp:host=h,port=1,family=ipx", "", "", {passed}},
        {"tcp without a port", "tcp:host=h", "", "", {passed}},
        {"tcp with a nonce file", "tcp:host=h,port=1,noncefile=/n", "", "", {passed}},
        {"tcp first", "tcp:host=h,port=1;unix:path=/two", "", "", {tcp("h", "1"), path("/two")}},
        {"nonce-tcp", "nonce-tcp:host=h,port=1,noncefile=/tmp/n", "", "", {tcp("h", "1", AF_UNSPEC, "/tmp/n")}},
        {"nonce-tcp without its file", "nonce-tcp:host=h,port=1", "", "", {passed}},
        {"a folder to listen in", "unix:tmpdir=/tmp", "", "", {passed}},
        {"a folder to listen in beside a path", "unix:path=/a,tmpdir=/tmp", "", "", {passed}},
        {"a directory to listen in", "unix:dir=/tmp", "", "", {passed}},
        {"the runtime folder to listen in", "unix:runtime=yes;unix:path=/two", "", "", {passed, path("/two")}},
        {"listen-only options beside a path", "unix:path=/a,dir=/b,runtime=yes", "", "", {path("/a")}},
        {"path and abstract", "unix:path=/a,abstract=/b", "", "", {passed}},
        {"unix without a name", "unix:guid=1", "", "", {passed}},
        {"a command to start", "unixexec:path=/bin/cat", "", "", {BusUnchecked{QStringLiteral("unixexec")}}},
        {"a command without its path", "unixexec:argv0=cat", "", "", {passed}},
        {"autolaunch without a display", "autolaunch:;unix:path=/two", "", "", {passed, path("/two")}},
        {"autolaunch with a display", "autolaunch:", "", ":0", {BusUnchecked{QStringLiteral("autolaunch")}}},
        {"a transport the probe does not know", "vsock:cid=2,port=5", "", "",
         {BusUnchecked{QStringLiteral("vsock")}}},
        {"another one", "launchd:env=X;unix:path=/two", "", "",
         {BusUnchecked{QStringLiteral("launchd")}, path("/two")}},
        {"an empty path", "unix:path=", "", "", {notWellFormed}},
        {"a byte that needs an escape", "unix:path=/tmp/a b", "", "", {notWellFormed}},
        {"a cut escape", "unix:path=/tmp/a%2", "", "", {notWellFormed}},
        {"a bad escape", "unix:path=/tmp/a%zz", "", "", {notWellFormed}},
        {"a pair without a value", "unix:path", "", "", {notWellFormed}},
        {"an empty pair", "unix:path=/a,,guid=1", "", "", {notWellFormed}},
        {"a pair without a key", "unix:=/a", "", "", {notWellFormed}},
        {"an empty address first", ";unix:path=/two", "", "", {notWellFormed}},
        {"an entry without a colon, after a good one", "unix:path=/one;two", "", "", {notWellFormed}},
        {"the longest address read", "unix:guid=" + QByteArray(4096 - 18, 'a') + ",path=/a", "", "", {path("/a")}},
        {"a long address", "unix:guid=" + QByteArray(4096 - 17, 'a') + ",path=/a", "", "",
         {BusUnchecked{QStringLiteral("adresse de plus de 4096 octets")}}},
    };
    for (const auto& row : rows) {
        const std::vector<BusDestination> found = SessionBusDestinations({row.address, row.runtime, row.display});
        EXPECT_EQ(found, row.destinations) << row.what << ": " << describe(found);
    }
}

// Only a line the authentication allows is a daemon's answer: garbage is
// not, whatever its length.
TEST(SessionBusAnswer, OnlyALineTheAuthenticationAllowsIsAnAnswer)
{
    const struct {
        QByteArray received;
        AuthReply reply;
    } rows[] = {
        {"REJECTED EXTERNAL DBUS_COOKIE_SHA1 ANONYMOUS\r\n", AuthReply::Answered},
        {"REJECTED\tEXTERNAL\r\n", AuthReply::Answered},
        {"OK 1234deadbeef\r\n", AuthReply::Answered},
        {"ERROR \"Unknown command\"\r\n", AuthReply::Answered},
        {"DATA\r\n", AuthReply::Answered},
        {"AGREE_UNIX_FD\r\n", AuthReply::Answered},
        {"HELLO there\r\nREJECTED EXTERNAL\r\n", AuthReply::Answered},
        {"", AuthReply::Incomplete},
        {"REJECTED EXTERNAL", AuthReply::Incomplete},
        {"REJECTED EXTERNAL\n", AuthReply::Incomplete},
        {"HELLO there\r\n", AuthReply::Incomplete},
        {"rejected EXTERNAL\r\n", AuthReply::Incomplete},
        {"REJECTEDEXTERNAL\r\n", AuthReply::Incomplete},
        {" REJECTED EXTERNAL\r\n", AuthReply::Incomplete},
        {"OK caf\xc3\xa9\r\n", AuthReply::Incomplete},
        {QByteArray("OK \0\r\n", 6), AuthReply::Incomplete},
        {QByteArray(1024, 'x'), AuthReply::Incomplete},
        {QByteArray(1025, 'x'), AuthReply::NotABus},
        {QByteArray(1020, 'x') + "\r\nOK\r\n", AuthReply::NotABus},
        {QByteArray(1016, 'x') + "\r\nOK\r\n", AuthReply::Answered},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ReadAuthReply(row.received), row.reply) << row.received.left(60).toStdString();
}

// A socket of the test's own in place of a daemon. The kernel takes
// connections into its queue even when nothing accepts them; a peer that
// accepts does so on a thread, reads the nonce it expects first (hanging up
// on another), says what it is to say, then hangs up or holds the
// connection open.
struct PeerBehaviour {
    bool accepts = false;
    QByteArray says;
    bool hangsUp = false;
    QByteArray nonce;
};

class Peer {
public:
    enum Where { Path, Abstract, Tcp, TcpRefusing };
    using Behaviour = PeerBehaviour;

    explicit Peer(Where where, Behaviour behaviour = {}) : behaviour_(std::move(behaviour))
    {
        if (where == Tcp || where == TcpRefusing) {
            listening_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t size = sizeof address;
            EXPECT_EQ(::bind(listening_, reinterpret_cast<const sockaddr*>(&address), size), 0);
            ::getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &size);
            address_ = "tcp:host=127.0.0.1,port=" + QByteArray::number(ntohs(address.sin_port));
            // Bound without listening: the port refuses every connection.
            if (where == TcpRefusing)
                return;
        } else {
            static std::atomic<int> made{0};
            const QByteArray name = where == Path ? folder_.filePath(QStringLiteral("bus")).toLocal8Bit()
                                                  : "moxel-test-" + QByteArray::number(::getpid()) + "-"
                                                        + QByteArray::number(made++);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path + (where == Abstract ? 1 : 0), name.constData(), size_t(name.size()));
            listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + (where == Abstract ? 1 : 0) + name.size());
            EXPECT_EQ(::bind(listening_, reinterpret_cast<const sockaddr*>(&address), length), 0) << name.data();
            address_ = (where == Path ? "unix:path=" : "unix:abstract=") + name;
        }
        EXPECT_EQ(::listen(listening_, 8), 0);
        if (behaviour_.accepts)
            server_ = std::thread([this] { serve(); });
    }
    ~Peer()
    {
        stop_ = true;
        if (server_.joinable())
            server_.join();
        ::close(listening_);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    const QByteArray& address() const { return address_; }

private:
    static bool readable(int fd, int ms)
    {
        pollfd ready{fd, POLLIN, 0};
        return ::poll(&ready, 1, ms) > 0;
    }

    void serve()
    {
        std::vector<int> held;
        while (!stop_) {
            if (!readable(listening_, 50))
                continue;
            const int connection = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            QByteArray first(behaviour_.nonce.size(), '\0');
            qsizetype got = 0;
            while (got < first.size() && readable(connection, 2000)) {
                const ssize_t read = ::recv(connection, first.data() + got, size_t(first.size() - got), 0);
                if (read <= 0)
                    break;
                got += read;
            }
            if (first != behaviour_.nonce
                || ::send(connection, behaviour_.says.constData(), size_t(behaviour_.says.size()), MSG_NOSIGNAL) < 0
                || behaviour_.hangsUp)
                ::close(connection);
            else
                held.push_back(connection);
        }
        for (const int connection : held)
            ::close(connection);
    }

    QTemporaryDir folder_;
    Behaviour behaviour_;
    int listening_ = -1;
    QByteArray address_;
    std::atomic<bool> stop_{false};
    std::thread server_;
};

// Every shape of address, each to a peer of the test's own: the probe asks
// what libdbus would connect to, and calls silent what would hold a client
// for good. The silent shapes are given a short time in place of the start's
// 5 s; the shapes that answer, the whole bound, which they never wait.
TEST(SessionBusAnswer, EveryShapeOfAddressIsAskedWhereLibdbusConnects)
{
    QTemporaryDir folder;
    const QByteArray missing = folder.filePath(QStringLiteral("missing")).toLocal8Bit();
    const QByteArray nonce = "0123456789abcdef";
    QFile nonceFile(folder.filePath(QStringLiteral("nonce")));
    ASSERT_TRUE(nonceFile.open(QIODevice::WriteOnly) && nonceFile.write(nonce) == 16);
    nonceFile.close();
    QFile otherNonce(folder.filePath(QStringLiteral("other-nonce")));
    ASSERT_TRUE(otherNonce.open(QIODevice::WriteOnly) && otherNonce.write("fedcba9876543210") == 16);
    otherNonce.close();
    const QByteArray fifo = folder.filePath(QStringLiteral("fifo")).toLocal8Bit();
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);

    const QByteArray rejected = "REJECTED EXTERNAL\r\n";
    const Peer silentPath(Peer::Path);
    const Peer silentAbstract(Peer::Abstract);
    const Peer silentTcp(Peer::Tcp);
    const Peer refusingTcp(Peer::TcpRefusing);
    const Peer acceptsSilently(Peer::Path, {true});
    const Peer garbage(Peer::Path, {true, "HELLO there\r\n"});
    const Peer garbagePastTheBound(Peer::Path, {true, QByteArray(2000, 'x')});
    const Peer garbageThenAnswer(Peer::Path, {true, "HELLO there\r\n" + rejected});
    const Peer garbageThenHangUp(Peer::Path, {true, "HELLO there\r\n", true});
    const Peer hangsUp(Peer::Path, {true, {}, true});
    const Peer answers(Peer::Path, {true, rejected});
    const Peer answersOnTcp(Peer::Tcp, {true, rejected});
    const Peer answersAfterItsNonce(Peer::Tcp, {true, rejected, false, nonce});
    const QByteArray tcpPort = answersOnTcp.address().mid(answersOnTcp.address().indexOf("port="));
    const QByteArray noncePort = answersAfterItsNonce.address().mid(answersAfterItsNonce.address().indexOf("port="));
    const QByteArray nonceTcp = "nonce-tcp:host=127.0.0.1," + noncePort + ",noncefile=";

    const struct {
        const char* what;
        QByteArray address;
        BusAnswer answer;
    } rows[] = {
        {"a path that takes the connection and never answers", silentPath.address(), BusAnswer::Silent},
        {"a path whose peer accepts the connection, then says nothing", acceptsSilently.address(),
         BusAnswer::Silent},
        {"a missing path, then a silent one", "unix:path=" + missing + ";" + silentPath.address(),
         BusAnswer::Silent},
        {"a silent tcp port on 127.0.0.1", silentTcp.address(), BusAnswer::Silent},
        {"a line of garbage, then nothing", garbage.address(), BusAnswer::Silent},
        {"garbage past the bound of an answer", garbagePastTheBound.address(), BusAnswer::Silent},
        {"a silent abstract name", silentAbstract.address(), BusAnswer::Silent},
        {"an address past the reader's bound, to a silent path",
         silentPath.address() + ",guid=" + QByteArray(4096, 'a'), BusAnswer::Unchecked},
        {"a command that would be started", "unixexec:path=/bin/sleep,argv1=600", BusAnswer::Unchecked},
        {"a nonce file that is a FIFO", nonceTcp + fifo, BusAnswer::Unchecked},
        {"garbage, then an answer", garbageThenAnswer.address(), BusAnswer::Answers},
        {"a refused tcp port, then a path that answers", refusingTcp.address() + ";" + answers.address(),
         BusAnswer::Answers},
        {"a missing path, then a tcp port that answers", "unix:path=" + missing + ";" + answersOnTcp.address(),
         BusAnswer::Answers},
        {"localhost, resolved, answering on 127.0.0.1", "tcp:host=localhost," + tcpPort, BusAnswer::Answers},
        {"nonce-tcp, its nonce sent first", nonceTcp + nonceFile.fileName().toLocal8Bit(), BusAnswer::Answers},
        {"nonce-tcp without its nonce file, then a path that answers",
         nonceTcp + missing + ";" + answers.address(), BusAnswer::Answers},
        {"nonce-tcp with another nonce", nonceTcp + otherNonce.fileName().toLocal8Bit(), BusAnswer::Unreachable},
        {"a path that hangs up, then one that answers: libdbus keeps the first",
         hangsUp.address() + ";" + answers.address(), BusAnswer::Unreachable},
        {"garbage, then a hang-up", garbageThenHangUp.address(), BusAnswer::Unreachable},
        {"nothing there at all", "unix:path=" + missing + ";" + refusingTcp.address(), BusAnswer::Unreachable},
    };
    for (const auto& row : rows) {
        const bool silent = row.answer == BusAnswer::Silent;
        QElapsedTimer waited;
        waited.start();
        const BusAnswer answer =
            AskSessionBus(SessionBusDestinations({row.address, QByteArray(), QByteArray()}), silent ? 300ms : 5s)
                .answer;
        EXPECT_EQ(int(answer), int(row.answer)) << row.what;
        // Well short of the 5 s that a wait for the shapes that answer would take.
        EXPECT_LT(waited.elapsed(), 4000) << row.what;
    }
}

// The start's own question, where the address cannot be checked: the
// launcher runs without the bus, says why, and does not wait.
TEST(SessionBusAnswer, AnAddressTheProbeCannotCheckLeavesTheBusAsideAtOnce)
{
    const QByteArray address = "unixexec:path=/bin/sleep,argv1=600";
    const ScopedEnv variable("DBUS_SESSION_BUS_ADDRESS", address);
    LogCapture log;
    QElapsedTimer waited;
    waited.start();
    platform::LeaveASilentSessionBusAside();
    ASSERT_EQ(log.lines, QStringList{QStringLiteral(
                             "Le bus de session ne peut être vérifié (unixexec), Moxel s'ouvre sans lui")});
    EXPECT_LT(waited.elapsed(), 4000);
    EXPECT_GE(HandOverTimeLeft().count(), platform::SessionBusInstance::kAnswerWithin.count() - 1000);
    EXPECT_FALSE(QDBusConnection::sessionBus().isConnected());
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), address) << "given back to the applications started";
}

BusSocket socketOf(const PrivateSessionBus& bus)
{
    const std::vector<BusDestination> found = SessionBusDestinations({bus.address.toLocal8Bit(), {}, {}});
    EXPECT_EQ(found.size(), 1u) << bus.address.toStdString();
    const auto* socket = found.empty() ? nullptr : std::get_if<BusSocket>(&found.front());
    EXPECT_TRUE(socket) << bus.address.toStdString();
    return socket ? *socket : BusSocket{};
}

BusAnswer askAt(const BusSocket& socket, std::chrono::milliseconds within)
{
    return AskSessionBus({socket}, within).answer;
}

TEST(SessionBusAnswer, ABusAnswersAtOnceAndNoBusFailsAtOnce)
{
    ASSERT_TRUE(PrivateSessionBus::available()) << "dbus-daemon, from scripts/install-packages.sh";
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "the private bus did not start";
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(askAt(socketOf(bus), 5s), BusAnswer::Answers);
    QTemporaryDir folder;
    EXPECT_EQ(askAt(BusSocket{folder.filePath(QStringLiteral("no-bus")).toLocal8Bit(), false}, 5s),
              BusAnswer::Unreachable);
    EXPECT_EQ(askAt(BusSocket{"moxel-test-no-such-abstract-name", true}, 5s), BusAnswer::Unreachable);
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
    EXPECT_EQ(askAt(socket, 300ms), BusAnswer::Silent);
    // The probe waits on the same monotonic clock, to the end of its time.
    EXPECT_GE(waited.elapsed(), 300);
    EXPECT_LT(waited.elapsed(), 3000) << "waited past the time given";
    bus.hang(false);
    EXPECT_EQ(askAt(socket, 5s), BusAnswer::Answers) << "the daemon answers again once it goes on";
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
