#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace platform::linux_impl {

// One entry of a D-Bus address list ("unix:path=/run/user/1000/bus,guid=…"),
// read as libdbus reads it: the transport before the colon, then its pairs
// in order, the values unescaped.
struct BusAddressEntry {
    QByteArray method;
    std::vector<std::pair<QByteArray, QByteArray>> pairs;

    // The first value of `key`, as the C string libdbus hands its transports:
    // cut at a NUL written %00. Nothing without the key.
    std::optional<QByteArray> value(const QByteArray& key) const;
};

// The entries of `address` in order; nothing where libdbus refuses the whole
// list (no colon in an entry, an empty key or value, a byte that needed an
// escape, a broken escape).
std::optional<std::vector<BusAddressEntry>> ParseBusAddress(const QByteArray& address);

// A Unix socket a client connects to: a path, or a name in the abstract
// namespace.
struct BusSocket {
    QByteArray name;
    bool abstract = false;
    bool operator==(const BusSocket&) const = default;
};

// A TCP address, resolved and connected to as libdbus does; for nonce-tcp
// the file whose first 16 bytes are sent before anything else.
struct BusTcp {
    QByteArray host;
    QByteArray port;
    int family = 0; // AF_UNSPEC, AF_INET or AF_INET6
    std::optional<QByteArray> nonceFile;
    bool operator==(const BusTcp&) const = default;
};

// An entry libdbus fails on at once (a missing or listen-only option, a
// name too long for a socket address, an unknown family) and passes over
// for the next one.
struct BusPassedOver {
    bool operator==(const BusPassedOver&) const = default;
};

// An entry libdbus would connect to in a way the probe cannot follow from
// its side: a command it would start (unixexec), dbus-launch (autolaunch),
// a transport the probe does not know; or an address the reader does not
// take whole. `what` names it for the log.
struct BusUnchecked {
    QString what;
    bool operator==(const BusUnchecked&) const = default;
};

using BusDestination = std::variant<BusSocket, BusTcp, BusPassedOver, BusUnchecked>;

// What a client is given to find the session bus.
struct SessionBusEnvironment {
    QByteArray address;       // DBUS_SESSION_BUS_ADDRESS
    QByteArray runtimeFolder; // XDG_RUNTIME_DIR
    QByteArray display;       // DISPLAY, which autolaunch needs
};

// The destinations libdbus tries for the session bus, in the order it tries
// them: each entry of the address, or without one "bus" in the runtime
// folder when it is a socket of this account's, else autolaunch. An address
// longer than the reader's bound, or that libdbus would not take, is one
// BusUnchecked.
std::vector<BusDestination> SessionBusDestinations(const SessionBusEnvironment& environment);

} // namespace platform::linux_impl
