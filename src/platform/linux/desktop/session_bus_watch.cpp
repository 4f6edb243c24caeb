#include "platform/linux/desktop/session_bus_watch.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <system_error>

namespace platform::linux_impl {
namespace {

// How often sockets are looked for once the deadline has passed.
constexpr std::chrono::milliseconds kSweepInterval{10};

// Calls `each(fd, inode)` for every stream socket the process holds.
template <typename Each>
void forEachStreamSocket(Each each)
{
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return;
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        errno = 0;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || errno != 0 || fd == own || fd < 0 || fd > INT32_MAX)
            continue;
        struct stat status {};
        if (::fstat(int(fd), &status) != 0 || !S_ISSOCK(status.st_mode))
            continue;
        int type = 0;
        socklen_t size = sizeof type;
        if (::getsockopt(int(fd), SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM)
            continue;
        each(int(fd), status.st_ino);
    }
    ::closedir(folder);
}

} // namespace

std::set<ino_t> OpenStreamSockets()
{
    std::set<ino_t> inodes;
    forEachStreamSocket([&](int, ino_t inode) { inodes.insert(inode); });
    return inodes;
}

int ShutDownStreamSocketsOpenedSince(const std::set<ino_t>& before)
{
    int shut = 0;
    forEachStreamSocket([&](int fd, ino_t inode) {
        if (!before.count(inode) && ::shutdown(fd, SHUT_RDWR) == 0)
            ++shut;
    });
    return shut;
}

SessionBusWatch::SessionBusWatch(std::chrono::steady_clock::time_point deadline)
    : before_(OpenStreamSockets())
{
    try {
        watcher_ = std::thread([this, deadline] { watch(deadline); });
    } catch (const std::system_error&) {
        // Without a thread, nothing holds the deadline: the start is as it
        // was without the watch.
    }
}

SessionBusWatch::~SessionBusWatch()
{
    end();
}

void SessionBusWatch::watch(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(mutex_);
    if (ended_.wait_until(lock, deadline, [this] { return over_; }))
        return;
    // Past the deadline every socket is cut as soon as it shows, until the
    // start is over: one opened at the last moment (a daemon that answered
    // the question just as the bound ran out) would else be waited on for
    // good. Under the lock: once end() has returned, no socket is touched.
    do {
        ShutDownStreamSocketsOpenedSince(before_);
        cut_ = true;
    } while (!ended_.wait_for(lock, kSweepInterval, [this] { return over_; }));
}

bool SessionBusWatch::end()
{
    {
        const std::lock_guard lock(mutex_);
        over_ = true;
    }
    ended_.notify_all();
    if (watcher_.joinable())
        watcher_.join();
    return cut_;
}

} // namespace platform::linux_impl
