#pragma once

#include "platform/core/service.h"

namespace platform {

// The machine's network interfaces, as far as telling whether it is offline.
class NetworkInterfaces {
public:
    virtual ~NetworkInterfaces() = default;
    // Whether an interface other than loopback is up, running and has an
    // address: without one the machine cannot reach any other.
    virtual bool anyConnected() = 0;
};

template <>
NetworkInterfaces& defaultImplementation<NetworkInterfaces>();

} // namespace platform
