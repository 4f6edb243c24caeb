#include "platform/desktop/ending_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// What the handler reads: set before it is installed, never changed after.
int wakeUp = -1; // the pipe's end the handler writes to
pid_t program = 0;
// Set by the first signal.
volatile std::sig_atomic_t endAsked = 0;

// Only what is safe in a signal handler: the byte that wakes the event loop.
// A second signal, or one that reaches a child of ours between its fork and
// its exec, finds the default action again and takes it.
extern "C" void onEndingSignal(int number)
{
    const int saved = errno;
    if (endAsked || getpid() != program) {
        std::signal(number, SIG_DFL);
        std::raise(number);
    } else {
        endAsked = 1;
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(wakeUp, &byte, 1);
    }
    errno = saved;
}

} // namespace

void QuitOnEndingSignals(std::function<void()> quit)
{
    int ends[2];
    if (program != 0 || pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    wakeUp = ends[1];
    program = getpid();
    auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, quit = std::move(quit)] {
        char bytes[16];
        while (read(int(notifier->socket()), bytes, sizeof bytes) > 0) {
        }
        notifier->setEnabled(false);
        quit();
    });
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int number : kEndingSignals)
        sigaction(number, &action, nullptr);
}

} // namespace platform
