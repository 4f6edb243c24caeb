#pragma once

#include "platform/core/service.h"

namespace platform {

// The application's main event loop.
class EventLoop {
public:
    virtual ~EventLoop() = default;
    // Asks the running loop to end; the program then returns exitCode.
    virtual void quit(int exitCode) = 0;
};

template <>
EventLoop& defaultImplementation<EventLoop>();

} // namespace platform
