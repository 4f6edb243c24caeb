#include "platform/linux/desktop/session_bus_probe.h"

#include "platform/desktop/session_bus.h"
#include "platform/linux/desktop/session_bus_instance.h"
#include "platform/system/system_log.h"

#include <QDBusConnection>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::linux_impl {
namespace {

// Addresses are a hundred bytes or so; a longer one is left to libdbus.
constexpr qsizetype kMaxAddress = 4096;
// What a socket address holds of a name: a path before its terminating
// NUL, or an abstract name after its leading one.
constexpr qsizetype kSocketNameRoom = sizeof(sockaddr_un::sun_path) - 1;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool needsNoEscape(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_'
           || c == '/' || c == '.' || c == '\\' || c == '*';
}

// A value of a D-Bus address: the bytes that need no escape as they are,
// any other as %XX.
std::optional<QByteArray> unescaped(const QByteArray& value)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '%') {
            const int high = i + 2 < value.size() ? hexValue(value[i + 1]) : -1;
            const int low = i + 2 < value.size() ? hexValue(value[i + 2]) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.append(char(high * 16 + low));
            i += 2;
        } else if (needsNoEscape(c)) {
            bytes.append(c);
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

// Closes the socket however the exchange ends.
class Connection {
public:
    Connection() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Connection()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::optional<BusSocket> SessionBusSocket(const QByteArray& address, const QByteArray& runtimeFolder)
{
    if (address.isEmpty()) {
        const QByteArray path = runtimeFolder + "/bus";
        if (runtimeFolder.isEmpty() || path.size() > kSocketNameRoom || path.contains('\0'))
            return std::nullopt;
        return BusSocket{path, false};
    }
    if (address.size() > kMaxAddress)
        return std::nullopt;
    // libdbus tries the addresses in order: the first is the one that waits.
    const QByteArray first = address.left(address.indexOf(';') < 0 ? address.size() : address.indexOf(';'));
    if (!first.startsWith("unix:"))
        return std::nullopt;
    std::optional<BusSocket> socket;
    for (const QByteArray& pair : first.mid(5).split(',')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals <= 0)
            return std::nullopt;
        const QByteArray key = pair.left(equals);
        if (key != "path" && key != "abstract")
            continue;
        const std::optional<QByteArray> name = unescaped(pair.mid(equals + 1));
        if (socket || !name || name->isEmpty())
            return std::nullopt;
        socket = BusSocket{*name, key == "abstract"};
    }
    if (!socket)
        return std::nullopt;
    if (socket->name.size() > kSocketNameRoom || (!socket->abstract && socket->name.contains('\0')))
        return std::nullopt;
    return socket;
}

BusAnswer AskBus(const BusSocket& socket, std::chrono::milliseconds within)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + within;
    const auto left = [&] {
        return std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()),
                        std::chrono::milliseconds(0));
    };

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const qsizetype offset = socket.abstract ? 1 : 0;
    if (socket.name.size() + 1 > qsizetype(sizeof(address.sun_path)))
        return BusAnswer::Unreachable;
    std::memcpy(address.sun_path + offset, socket.name.constData(), size_t(socket.name.size()));
    // A path ends with a NUL; an abstract name is as long as the address says.
    const qsizetype end = offset + socket.name.size() + (socket.abstract ? 0 : 1);
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + end);

    Connection connection;
    if (connection.fd() < 0)
        return BusAnswer::Unreachable;
    // A daemon that no longer takes connections leaves this one waiting for
    // room in its queue: no longer than the time given.
    for (;;) {
        const std::chrono::milliseconds wait = left();
        if (wait.count() == 0)
            return BusAnswer::Silent;
        const timeval timeout{time_t(wait.count() / 1000), suseconds_t(wait.count() % 1000 * 1000)};
        setsockopt(connection.fd(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        if (::connect(connection.fd(), reinterpret_cast<const sockaddr*>(&address), length) == 0)
            break;
        if (errno == EAGAIN)
            return BusAnswer::Silent;
        if (errno != EINTR)
            return BusAnswer::Unreachable;
    }
    // The byte that starts every connection, then an authentication without
    // a mechanism: the daemon answers with those it takes.
    static constexpr char kFirstLine[] = "\0AUTH\r\n";
    if (::send(connection.fd(), kFirstLine, sizeof kFirstLine - 1, MSG_NOSIGNAL) != qsizetype(sizeof kFirstLine - 1))
        return BusAnswer::Unreachable;
    for (;;) {
        const std::chrono::milliseconds wait = left();
        if (wait.count() == 0)
            return BusAnswer::Silent;
        pollfd ready{connection.fd(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, int(wait.count()));
        if (polled < 0 && errno != EINTR)
            return BusAnswer::Unreachable;
        if (polled <= 0)
            continue;
        // Any answer will do; what it says is not read.
        char answer[64];
        const ssize_t received = ::recv(connection.fd(), answer, sizeof answer, 0);
        if (received < 0 && errno == EINTR)
            continue;
        return received > 0 ? BusAnswer::Answers : BusAnswer::Unreachable;
    }
}

namespace {
std::chrono::milliseconds spentAskingTheBus{0};
} // namespace

std::chrono::milliseconds HandOverTimeLeft()
{
    return std::max(SessionBusInstance::kAnswerWithin - spentAskingTheBus, std::chrono::milliseconds(0));
}

} // namespace platform::linux_impl

namespace platform {

void LeaveASilentSessionBusAside()
{
    constexpr char kVariable[] = "DBUS_SESSION_BUS_ADDRESS";
    const std::optional<linux_impl::BusSocket> socket =
        linux_impl::SessionBusSocket(qgetenv(kVariable), qgetenv("XDG_RUNTIME_DIR"));
    const std::chrono::milliseconds within = SessionBusInstance::kAnswerWithin;
    if (!socket)
        return;
    const auto asked = std::chrono::steady_clock::now();
    const linux_impl::BusAnswer answer = linux_impl::AskBus(*socket, within);
    linux_impl::spentAskingTheBus =
        std::chrono::ceil<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    if (answer != linux_impl::BusAnswer::Silent)
        return;
    SystemLogWrite(QStringLiteral("Le bus de session n'a pas répondu en %1 s, Moxel s'ouvre sans lui")
                       .arg(std::chrono::duration_cast<std::chrono::seconds>(within).count()));
    // Qt makes its connection to the session bus once, and keeps it for the
    // whole run even when it failed: made now, to an address that fails at
    // once, it keeps Qt's own uses (the menu bar, accessibility) and the
    // program's off the silent bus. The applications the launcher starts
    // get the user's address back at once.
    const bool given = qEnvironmentVariableIsSet(kVariable);
    const QByteArray address = qgetenv(kVariable);
    qputenv(kVariable, "unix:path=/dev/null/no-session-bus");
    QDBusConnection::sessionBus();
    if (given)
        qputenv(kVariable, address);
    else
        qunsetenv(kVariable);
}

} // namespace platform
