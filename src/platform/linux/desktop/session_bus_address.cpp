#include "platform/linux/desktop/session_bus_address.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::linux_impl {
namespace {

// Addresses are a hundred bytes or so; a longer one is not read.
constexpr qsizetype kMaxAddress = 4096;
// libdbus's own bound on a socket's name (a path, or an abstract name with
// its leading NUL), whatever room the socket address has.
constexpr qsizetype kMaxSocketName = 99;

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
std::optional<QByteArray> unescaped(QByteArrayView value)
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

BusDestination unixDestination(const BusAddressEntry& entry)
{
    const std::optional<QByteArray> path = entry.value("path");
    const std::optional<QByteArray> abstract = entry.value("abstract");
    // tmpdir, dir and runtime say where a server is to listen: libdbus
    // refuses the first for a client and ignores the other two, so that an
    // entry without a path or an abstract name is passed over.
    if (entry.value("tmpdir") || path.has_value() == abstract.has_value())
        return BusPassedOver{};
    const BusSocket socket{path ? *path : *abstract, !path};
    if (socket.name.size() + (socket.abstract ? 1 : 0) > kMaxSocketName)
        return BusPassedOver{};
    return socket;
}

BusDestination tcpDestination(const BusAddressEntry& entry, bool withNonce)
{
    BusTcp tcp{entry.value("host").value_or("localhost"), entry.value("port").value_or(QByteArray()), AF_UNSPEC,
               entry.value("noncefile")};
    if (tcp.nonceFile.has_value() != withNonce || !entry.value("port"))
        return BusPassedOver{};
    if (const std::optional<QByteArray> family = entry.value("family")) {
        if (*family == "ipv4")
            tcp.family = AF_INET;
        else if (*family == "ipv6")
            tcp.family = AF_INET6;
        else
            return BusPassedOver{};
    }
    return tcp;
}

BusDestination destinationOf(const BusAddressEntry& entry, const QByteArray& display)
{
    if (entry.method == "unix")
        return unixDestination(entry);
    if (entry.method == "tcp" || entry.method == "nonce-tcp")
        return tcpDestination(entry, entry.method == "nonce-tcp");
    if (entry.method == "unixexec")
        return entry.value("path") ? BusDestination(BusUnchecked{QStringLiteral("unixexec")}) : BusPassedOver{};
    // libdbus starts dbus-launch only where an X display is named.
    if (entry.method == "autolaunch")
        return display.isEmpty() ? BusDestination(BusPassedOver{}) : BusUnchecked{QStringLiteral("autolaunch")};
    // A transport this libdbus may know and the probe does not.
    return BusUnchecked{QString::fromUtf8(entry.method.left(64))};
}

// Where libdbus looks when it is given no address: "bus" in the runtime
// folder if it is a socket of this account's, else autolaunch.
BusDestination destinationWithoutAddress(const SessionBusEnvironment& environment)
{
    if (!environment.runtimeFolder.isEmpty() && !environment.runtimeFolder.contains('\0')) {
        const QByteArray path = environment.runtimeFolder + "/bus";
        struct stat status {};
        if (::lstat(path.constData(), &status) == 0 && status.st_uid == ::getuid() && S_ISSOCK(status.st_mode))
            return path.size() > kMaxSocketName ? BusDestination(BusPassedOver{}) : BusSocket{path, false};
    }
    return destinationOf(BusAddressEntry{"autolaunch", {}}, environment.display);
}

} // namespace

std::optional<QByteArray> BusAddressEntry::value(const QByteArray& key) const
{
    for (const auto& [name, text] : pairs) {
        if (name == key)
            return text.left(text.indexOf('\0') < 0 ? text.size() : text.indexOf('\0'));
    }
    return std::nullopt;
}

std::optional<std::vector<BusAddressEntry>> ParseBusAddress(const QByteArray& address)
{
    if (address.isEmpty() || address.size() > kMaxAddress)
        return std::nullopt;
    std::vector<BusAddressEntry> entries;
    const QByteArrayView all(address);
    qsizetype position = 0;
    while (position < all.size()) {
        const qsizetype semicolon = all.indexOf(';', position);
        const QByteArrayView text = all.sliced(position, (semicolon < 0 ? all.size() : semicolon) - position);
        position += text.size() + 1;
        const qsizetype colon = text.indexOf(':');
        if (colon < 0)
            return std::nullopt;
        BusAddressEntry entry{text.first(colon).toByteArray(), {}};
        qsizetype start = colon + 1;
        while (start < text.size()) {
            const qsizetype comma = text.indexOf(',', start);
            const QByteArrayView pair = text.sliced(start, (comma < 0 ? text.size() : comma) - start);
            start += pair.size() + 1;
            const qsizetype equals = pair.indexOf('=');
            if (equals <= 0 || equals + 1 == pair.size())
                return std::nullopt;
            const std::optional<QByteArray> value = unescaped(pair.sliced(equals + 1));
            if (!value)
                return std::nullopt;
            entry.pairs.emplace_back(pair.first(equals).toByteArray(), *value);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<BusDestination> SessionBusDestinations(const SessionBusEnvironment& environment)
{
    if (environment.address.size() > kMaxAddress)
        return {BusUnchecked{QStringLiteral("adresse de plus de %1 octets").arg(kMaxAddress)}};
    if (environment.address.isEmpty())
        return {destinationWithoutAddress(environment)};
    const std::optional<std::vector<BusAddressEntry>> entries = ParseBusAddress(environment.address);
    if (!entries)
        return {BusUnchecked{QStringLiteral("adresse mal formée")}};
    std::vector<BusDestination> destinations;
    for (const BusAddressEntry& entry : *entries)
        destinations.push_back(destinationOf(entry, environment.display));
    return destinations;
}

} // namespace platform::linux_impl
