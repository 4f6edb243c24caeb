#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <sys/types.h>
#include <thread>

namespace platform::linux_impl {

// The stream sockets the process holds, by inode.
std::set<ino_t> OpenStreamSockets();

// Shuts down both ways every stream socket the process holds that is not
// among `before`, without closing it: whoever holds it sees its peer gone
// and fails at once, and closes it as usual. How many it shut down.
int ShutDownStreamSocketsOpenedSince(const std::set<ino_t>& before);

// Holds the start's one deadline over its uses of the session bus. Once a
// daemon has answered the start's question, Qt's connection (authentication,
// Hello) and Qt's and the program's first calls may still each wait on it
// for good, or 25 s, on the window's thread; a thread of the watch's own
// waits for the deadline meanwhile and, should the uses not be over by
// then, shuts down every stream socket opened since the watch began, and
// any opened later, until the uses are over. The waits then end with an
// error at once, and the program runs on as without a bus. Between the
// start's question and the end of its uses, the sockets the process opens
// are those of its bus connections: nothing else of the start runs then.
class SessionBusWatch {
public:
    explicit SessionBusWatch(std::chrono::steady_clock::time_point deadline);
    // Ends the watch, as end() does.
    ~SessionBusWatch();
    SessionBusWatch(const SessionBusWatch&) = delete;
    SessionBusWatch& operator=(const SessionBusWatch&) = delete;

    // The start's uses of the bus are over: nothing is shut down from now on.
    // Whether the deadline had passed and the watch had cut the bus.
    bool end();

private:
    void watch(std::chrono::steady_clock::time_point deadline);

    const std::set<ino_t> before_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool over_ = false;
    bool cut_ = false;
    std::thread watcher_;
};

} // namespace platform::linux_impl
