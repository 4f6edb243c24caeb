#include "platform/system/network_interfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace platform {
namespace {

class LinuxNetworkInterfaces final : public NetworkInterfaces {
public:
    bool anyConnected() override
    {
        ifaddrs* list = nullptr;
        // Unknown counts as connected: the offline answer is given only when sure.
        if (getifaddrs(&list) != 0)
            return true;
        bool connected = false;
        for (const ifaddrs* entry = list; entry && !connected; entry = entry->ifa_next) {
            const unsigned flags = entry->ifa_flags;
            const bool hasAddress = entry->ifa_addr
                                    && (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6);
            connected = hasAddress && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
        }
        freeifaddrs(list);
        return connected;
    }
};

} // namespace

template <>
NetworkInterfaces& defaultImplementation<NetworkInterfaces>()
{
    static LinuxNetworkInterfaces interfaces;
    return interfaces;
}

} // namespace platform
