// The session bus's address (DBUS_SESSION_BUS_ADDRESS), the runtime folder
// (XDG_RUNTIME_DIR) that the start reads before Qt connects, and the bytes
// a daemon answers the probe's first line with: every entry of the list is
// read within the address's bound, a socket's name fits libdbus's bound,
// and the answer is judged within its own.

#include "platform/linux/desktop/session_bus_address.h"
#include "platform/linux/desktop/session_bus_probe.h"
#include "support/fuzz_support.h"

#include <cstdlib>
#include <variant>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

namespace {

void check(const std::vector<platform::linux_impl::BusDestination>& destinations, const QByteArray& address)
{
    if (destinations.empty() || destinations.size() > size_t(address.size() / 2 + 1))
        std::abort();
    for (const auto& destination : destinations) {
        if (const auto* socket = std::get_if<platform::linux_impl::BusSocket>(&destination)) {
            if (socket->name.size() + (socket->abstract ? 1 : 0) > 99 || socket->name.contains('\0'))
                std::abort();
        } else if (const auto* tcp = std::get_if<platform::linux_impl::BusTcp>(&destination)) {
            if (tcp->host.contains('\0') || tcp->port.contains('\0'))
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace platform::linux_impl;
    const QByteArray bytes = fuzz::Bytes(data, size);
    check(SessionBusDestinations({bytes, QByteArray(), QByteArray(":0")}), bytes);
    check(SessionBusDestinations({QByteArray(), bytes, QByteArray()}), "x");
    if (const auto entries = ParseBusAddress(bytes)) {
        if (bytes.size() > 4096 || entries->empty())
            std::abort();
    }
    // The answer: past its bound, the bytes are never taken for one.
    const AuthReply reply = ReadAuthReply(bytes);
    if (bytes.size() > kMaxAuthReply && reply == AuthReply::Incomplete)
        std::abort();
    if (reply == AuthReply::Answered && ReadAuthReply(bytes.left(kMaxAuthReply)) != AuthReply::Answered)
        std::abort();
    return 0;
}
