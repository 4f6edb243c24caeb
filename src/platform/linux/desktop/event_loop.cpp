#include "platform/desktop/event_loop.h"

#include <QCoreApplication>

namespace platform {
namespace {

class QtEventLoop final : public EventLoop {
public:
    void quit(int exitCode) override { QCoreApplication::exit(exitCode); }
};

} // namespace

template <>
EventLoop& defaultImplementation<EventLoop>()
{
    static QtEventLoop loop;
    return loop;
}

} // namespace platform
