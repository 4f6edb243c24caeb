#include "platform/system/clock.h"

#include <chrono>

namespace platform {
namespace {

// The monotonic clock counts from the system's start, as the framework's
// microsecond counter does: it is already large when the program starts, so
// a first reading is never mistaken for "just now".
class MonotonicClock final : public Clock {
public:
    qint64 microseconds() override
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

} // namespace

template <>
Clock& defaultImplementation<Clock>()
{
    static MonotonicClock clock;
    return clock;
}

} // namespace platform
