// The session bus's address (DBUS_SESSION_BUS_ADDRESS) and the runtime
// folder (XDG_RUNTIME_DIR) that the start reads before Qt connects: the
// socket found must fit a socket address.

#include "platform/linux/desktop/session_bus_probe.h"
#include "support/fuzz_support.h"

#include <cstdlib>
#include <sys/un.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    for (const auto& [address, runtime] : {std::pair(bytes, QByteArray()), std::pair(QByteArray(), bytes)}) {
        const auto socket = platform::linux_impl::SessionBusSocket(address, runtime);
        if (socket && (socket->name.isEmpty() || socket->name.size() >= qsizetype(sizeof(sockaddr_un::sun_path))))
            std::abort();
    }
    return 0;
}
