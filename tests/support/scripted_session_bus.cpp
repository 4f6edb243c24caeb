#include "support/scripted_session_bus.h"

#include "support/child_within.h"

#include <csignal>
#include <cstring>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using StopsAfter = ScriptedSessionBus::StopsAfter;

constexpr char kGuid[] = "0123456789abcdef0123456789abcdef";
constexpr quint8 kMethodCall = 1;
constexpr quint8 kNoReplyExpected = 1;

// A little-endian D-Bus message, as far as a daemon's replies need.
class Message {
public:
    Message(quint8 type, quint32 serial)
    {
        bytes_.append('l');
        bytes_.append(char(type));
        bytes_.append(char(kNoReplyExpected));
        bytes_.append(char(1));
        uint32(0); // the body's length, set by finish()
        uint32(serial);
        uint32(0); // the header fields' length, set by finish()
    }
    void field(quint8 code, quint32 value)
    {
        start(code, 'u');
        uint32(value);
    }
    void field(quint8 code, char type, const QByteArray& text)
    {
        start(code, type);
        if (type == 'g') {
            bytes_.append(char(text.size()));
        } else {
            uint32(quint32(text.size()));
        }
        bytes_.append(text);
        bytes_.append('\0');
    }
    QByteArray finish(const QByteArray& body)
    {
        put(12, quint32(bytes_.size() - 16));
        pad(8);
        put(4, quint32(body.size()));
        return bytes_ + body;
    }

private:
    void pad(int alignment)
    {
        while (bytes_.size() % alignment)
            bytes_.append('\0');
    }
    void uint32(quint32 value)
    {
        pad(4);
        for (int i = 0; i < 4; ++i)
            bytes_.append(char(value >> (8 * i)));
    }
    void put(qsizetype at, quint32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes_[at + i] = char(value >> (8 * i));
    }
    void start(quint8 code, char type)
    {
        pad(8);
        bytes_.append(char(code));
        bytes_.append(char(1));
        bytes_.append(type);
        bytes_.append('\0');
    }
    QByteArray bytes_;
};

quint32 readUint32(const QByteArray& bytes, qsizetype at, bool littleEndian)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        const quint32 byte = uchar(bytes[at + (littleEndian ? i : 3 - i)]);
        value |= byte << (8 * i);
    }
    return value;
}

QByteArray helloReply(quint32 serial, int client)
{
    const QByteArray name = ":1." + QByteArray::number(client);
    Message reply(2, 1);
    reply.field(5, serial);
    reply.field(6, 's', name);
    reply.field(7, 's', "org.freedesktop.DBus");
    reply.field(8, 'g', "s");
    QByteArray body;
    const quint32 size = quint32(name.size());
    for (int i = 0; i < 4; ++i)
        body.append(char(size >> (8 * i)));
    body.append(name);
    body.append('\0');
    return reply.finish(body);
}

QByteArray errorReply(quint32 serial)
{
    Message reply(3, 2);
    reply.field(4, 's', "org.freedesktop.DBus.Error.UnknownMethod");
    reply.field(5, serial);
    reply.field(7, 's', "org.freedesktop.DBus");
    return reply.finish({});
}

struct Connection {
    QByteArray received;
    bool firstByteRead = false;
    bool binary = false;
    bool done = false; // answers nothing more
    int lines = 0;
    int messages = 0;
};

struct Due {
    Clock::time_point when;
    int fd;
    QByteArray bytes;
};

// What a connection's bytes so far call for; appends the answers to `out`.
void answer(Connection& connection, StopsAfter stops, int client, std::vector<QByteArray>& out)
{
    if (!connection.firstByteRead && !connection.received.isEmpty()) {
        connection.received.remove(0, 1);
        connection.firstByteRead = true;
    }
    while (!connection.done && !connection.binary) {
        const qsizetype end = connection.received.indexOf("\r\n");
        if (end < 0)
            return;
        const QByteArray line = connection.received.left(end);
        connection.received.remove(0, end + 2);
        if (stops == StopsAfter::FirstLine) {
            connection.done = true;
            out.push_back(QByteArray("OK ") + kGuid + "\r\n");
        } else if (line == "AUTH") {
            out.push_back("REJECTED EXTERNAL\r\n");
        } else if (line.startsWith("AUTH ")) {
            out.push_back(QByteArray("OK ") + kGuid + "\r\n");
        } else if (line == "NEGOTIATE_UNIX_FD") {
            out.push_back("AGREE_UNIX_FD\r\n");
        } else if (line == "BEGIN") {
            connection.binary = true;
        } else {
            out.push_back("ERROR\r\n");
        }
    }
    while (!connection.done && connection.received.size() >= 16) {
        const QByteArray& bytes = connection.received;
        const bool little = bytes[0] == 'l';
        const quint32 body = readUint32(bytes, 4, little);
        const quint32 serial = readUint32(bytes, 8, little);
        const quint32 fields = readUint32(bytes, 12, little);
        const qsizetype size = 16 + ((qsizetype(fields) + 7) & ~qsizetype(7)) + body;
        if (bytes.size() < size)
            return;
        const bool wantsReply = bytes[1] == char(kMethodCall) && !(bytes[2] & kNoReplyExpected);
        const bool hello = connection.messages++ == 0;
        connection.received.remove(0, size);
        if ((hello && stops == StopsAfter::Auth) || (!hello && stops == StopsAfter::Hello)) {
            connection.done = true;
        } else if (wantsReply) {
            out.push_back(hello ? helloReply(serial, client) : errorReply(serial));
        }
    }
}

[[noreturn]] void serve(int listening, StopsAfter stops, std::chrono::milliseconds late)
{
    std::map<int, Connection> connections;
    std::vector<Due> due;
    for (;;) {
        std::vector<pollfd> watched{{listening, POLLIN, 0}};
        for (const auto& [fd, connection] : connections)
            watched.push_back({fd, POLLIN, 0});
        int wait = -1;
        for (const Due& next : due) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(next.when - Clock::now()).count();
            wait = wait < 0 ? int(std::max<long long>(left, 0)) : std::min(wait, int(std::max<long long>(left, 0)));
        }
        ::poll(watched.data(), watched.size(), wait);
        const auto now = Clock::now();
        for (auto next = due.begin(); next != due.end();) {
            if (next->when > now) {
                ++next;
                continue;
            }
            if (connections.count(next->fd))
                ::send(next->fd, next->bytes.constData(), size_t(next->bytes.size()), MSG_NOSIGNAL);
            next = due.erase(next);
        }
        for (const pollfd& ready : watched) {
            if (!(ready.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            if (ready.fd == listening) {
                const int fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0)
                    connections[fd];
                continue;
            }
            char bytes[4096];
            const ssize_t got = ::recv(ready.fd, bytes, sizeof bytes, MSG_DONTWAIT);
            if (got <= 0) {
                ::close(ready.fd);
                connections.erase(ready.fd);
                continue;
            }
            Connection& connection = connections[ready.fd];
            connection.received.append(bytes, got);
            std::vector<QByteArray> out;
            answer(connection, stops, ready.fd, out);
            for (QByteArray& bytes : out)
                due.push_back({now + late, ready.fd, std::move(bytes)});
        }
    }
}

} // namespace

ScriptedSessionBus::ScriptedSessionBus(StopsAfter stops, std::chrono::milliseconds late)
{
    const QByteArray path = folder_.filePath(QStringLiteral("bus")).toLocal8Bit();
    sockaddr_un name{};
    name.sun_family = AF_UNIX;
    if (!folder_.isValid() || size_t(path.size()) >= sizeof name.sun_path)
        return;
    std::memcpy(name.sun_path, path.constData(), size_t(path.size()));
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listening < 0)
        return;
    if (::bind(listening, reinterpret_cast<const sockaddr*>(&name), sizeof name) != 0 || ::listen(listening, 16) != 0) {
        ::close(listening);
        return;
    }
    daemon_ = ForkRunning([=]() -> int { serve(listening, stops, late); });
    ::close(listening);
    if (daemon_ > 0)
        address = QStringLiteral("unix:path=") + QString::fromLocal8Bit(path);
}

ScriptedSessionBus::~ScriptedSessionBus()
{
    if (daemon_ <= 0)
        return;
    ::kill(daemon_, SIGKILL);
    ::waitpid(daemon_, nullptr, 0);
}

const char* ScriptedSessionBus::describe(StopsAfter stops)
{
    switch (stops) {
    case StopsAfter::FirstLine:
        return "a bus that answers a connection's first line with OK, then nothing";
    case StopsAfter::Auth:
        return "a bus that answers the authentication, never Hello";
    case StopsAfter::Hello:
        return "a bus that answers Hello, never another call";
    case StopsAfter::Nothing:
        return "a bus that answers everything late";
    }
    return "";
}
