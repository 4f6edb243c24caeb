#include "platform/clock.h"

#include <QElapsedTimer>

namespace platform {
namespace {

class MonotonicClock final : public Clock {
public:
    MonotonicClock() { timer_.start(); }
    qint64 microseconds() override { return timer_.nsecsElapsed() / 1000; }

private:
    QElapsedTimer timer_;
};

} // namespace

template <>
Clock& defaultImplementation<Clock>()
{
    static MonotonicClock clock;
    return clock;
}

} // namespace platform
