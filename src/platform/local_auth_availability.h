#pragma once

#include "platform/errors.h"
#include "platform/service.h"

namespace platform {

// A failing native call of the local-authentication layer.
class NativeAuthError : public MoxelError { using MoxelError::MoxelError; };

// Whether local authentication can be asked for on this machine: the kit's
// shared `Available`, then a context's `canEvaluatePolicy`. Failures of the
// native layer are raised as NativeAuthError.
class LocalAuthAvailability {
public:
    virtual ~LocalAuthAvailability() = default;
    virtual bool available() = 0;
    // policy 2 is device-owner authentication (the account password here).
    virtual bool canEvaluatePolicy(int policy) = 0;
};

template <>
LocalAuthAvailability& defaultImplementation<LocalAuthAvailability>();

} // namespace platform
