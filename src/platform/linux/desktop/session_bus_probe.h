#pragma once

#include <QByteArray>
#include <chrono>
#include <optional>

namespace platform::linux_impl {

// The Unix socket a bus listens on: a path, or a name in the abstract
// namespace.
struct BusSocket {
    QByteArray name;
    bool abstract = false;
};

// The socket of the session bus as libdbus finds it: the first address of
// DBUS_SESSION_BUS_ADDRESS ("unix:path=/run/user/1000/bus,guid=..."), or
// without one "bus" in XDG_RUNTIME_DIR. Nothing for any other transport, an
// address that is not well formed, or a name too long for a socket address.
std::optional<BusSocket> SessionBusSocket(const QByteArray& address, const QByteArray& runtimeFolder);

enum class BusAnswer {
    Answers,    // the daemon answered the first line of a connection
    Silent,     // it took the connection and said nothing within the time
    Unreachable // nothing listens there, or it hung up: a client fails at once
};

// Opens a connection to `socket` and starts the authentication that every
// client starts, then hangs up without logging in.
BusAnswer AskBus(const BusSocket& socket, std::chrono::milliseconds within);

// What is left of the hand-over's bound once the start has asked the bus
// (LeaveASilentSessionBusAside): the question and the claim that follows it
// share the one bound, so that a daemon answering late holds the start no
// longer than the bound in all. The whole bound before the bus is asked.
std::chrono::milliseconds HandOverTimeLeft();

} // namespace platform::linux_impl
