#include "support/system_call_trace.h"

#include <cerrno>
#include <csignal>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A path is read from the child's memory up to its NUL; longer is no path.
constexpr int kMaxPath = 4096;

QByteArray stringAt(pid_t child, std::uint64_t address)
{
    QByteArray text;
    while (text.size() < kMaxPath) {
        errno = 0;
        const long word = ptrace(PTRACE_PEEKDATA, child, reinterpret_cast<void*>(address + std::uint64_t(text.size())),
                                 nullptr);
        if (errno != 0)
            break;
        const char* bytes = reinterpret_cast<const char*>(&word);
        for (size_t i = 0; i < sizeof word; ++i) {
            if (bytes[i] == '\0')
                return text;
            text += bytes[i];
        }
    }
    return text;
}

// Where the calls that name files keep their paths: the argument indexes of
// the first and second path, -1 for none.
std::pair<int, int> pathArguments(long number)
{
    switch (number) {
    case SYS_openat:
    case SYS_newfstatat:
    case SYS_statx:
    case SYS_readlinkat:
    case SYS_unlinkat:
        return {1, -1};
    case SYS_renameat:
    case SYS_renameat2:
        return {1, 3};
#ifdef SYS_open
    case SYS_open:
    case SYS_creat:
    case SYS_stat:
    case SYS_lstat:
    case SYS_readlink:
    case SYS_unlink:
        return {0, -1};
    case SYS_rename:
        return {0, 1};
#endif
    default:
        return {-1, -1};
    }
}

bool worksOnADescriptor(long number)
{
    switch (number) {
    case SYS_read:
    case SYS_write:
    case SYS_pread64:
    case SYS_pwrite64:
    case SYS_fsync:
    case SYS_fdatasync:
    case SYS_close:
    case SYS_fstat:
    case SYS_fchmod:
    case SYS_fchown:
    case SYS_flock:
        return true;
    default:
        return false;
    }
}

} // namespace

bool CanTraceSystemCalls()
{
    const ChildEnd end = RunTracingSystemCalls([] { return getpid() > 0 ? 0 : 1; }, [](const TracedCall&) {});
    return end.exited && end.code == 0;
}

ChildEnd RunTracingSystemCalls(const std::function<int()>& body, const std::function<void(const TracedCall&)>& watch)
{
    const pid_t child = ForkRunning([&] {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            return 126;
        raise(SIGSTOP);
        return body();
    });
    if (child < 0)
        return ChildEnd{};
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)
        || ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return ChildEnd{};
    }

    TracedCall entered;
    int signal = 0;
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(long(signal))) != 0)
            break;
        signal = 0;
        if (waitpid(child, &status, 0) != child)
            break;
        if (WIFEXITED(status) || WIFSIGNALED(status))
            return ChildEndOf(status);
        if (!WIFSTOPPED(status))
            continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status); // the child's own signal, passed on
            continue;
        }
        __ptrace_syscall_info info {};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void*>(sizeof info), &info) <= 0)
            continue;
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
            entered = TracedCall{};
            entered.number = long(info.entry.nr);
            for (size_t i = 0; i < entered.arguments.size(); ++i)
                entered.arguments[i] = info.entry.args[i];
            const auto [first, second] = pathArguments(entered.number);
            if (first >= 0)
                entered.path = stringAt(child, entered.arguments[size_t(first)]);
            if (second >= 0)
                entered.secondPath = stringAt(child, entered.arguments[size_t(second)]);
            if (worksOnADescriptor(entered.number))
                entered.descriptor = int(entered.arguments[0]);
            watch(entered);
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
            TracedCall left = entered;
            left.leaving = true;
            left.result = long(info.exit.rval);
            watch(left);
        }
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return ChildEnd{};
}
