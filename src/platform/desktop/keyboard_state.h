#pragma once

#include "platform/core/service.h"

namespace platform {

// The keyboard as it is now, independent of the events delivered so far.
class KeyboardState {
public:
    virtual ~KeyboardState() = default;
    virtual bool optionKeyDown() = 0;
};

template <>
KeyboardState& defaultImplementation<KeyboardState>();

} // namespace platform
