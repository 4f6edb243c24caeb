#include "support/failing_writes.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <cstddef>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr char kTaken = 't';
constexpr char kLettingGo = 'g';

void killSelf(int)
{
    kill(getpid(), SIGKILL);
}

bool writeWhole(const char* path, const QByteArray& text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = write(fd, text.constData(), size_t(text.size())) == text.size();
    close(fd);
    return ok;
}

void limitFileSize(rlim_t bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
}

} // namespace

void FailWritesPast(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    limitFileSize(bytes);
}

void KillWriterPast(rlim_t bytes)
{
    struct sigaction action {};
    action.sa_handler = killSelf;
    sigaction(SIGXFSZ, &action, nullptr);
    limitFileSize(bytes);
}

bool MakeFolderReadOnly(const QString& folder)
{
    if (geteuid() == 0) {
        if (unshare(CLONE_NEWNS) != 0)
            return false;
    } else {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        writeWhole("/proc/self/setgroups", "deny");
        if (!writeWhole("/proc/self/uid_map", QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1")
            || !writeWhole("/proc/self/gid_map", QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1"))
            return false;
    }
    const QByteArray path = QFile::encodeName(folder);
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
           && mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0
           && mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

bool DenyUnnamedFiles()
{
#if defined(__x86_64__)
    constexpr __u32 kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr __u32 kArch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    // openat(dirfd, path, flags, mode) with the bit of O_TMPFILE that is not
    // O_DIRECTORY fails; every other call goes through.
    constexpr __u32 kUnnamedBit = 020000000;
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamedBit, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

LockHolder::LockHolder(const QString& path, std::chrono::milliseconds held,
                       const std::function<void()>& beforeLettingGo)
{
    int said[2];
    if (pipe2(said, O_CLOEXEC) != 0)
        return;
    child_ = ForkRunning([&] {
        close(said[0]);
        const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const char taken = fd >= 0 && flock(fd, LOCK_EX) == 0 ? kTaken : 0;
        if (write(said[1], &taken, 1) != 1 || !taken)
            return 3;
        std::this_thread::sleep_for(held);
        if (beforeLettingGo)
            beforeLettingGo();
        // Said before the lock goes with the process: whoever has the lock
        // next can hear it.
        return write(said[1], &kLettingGo, 1) == 1 ? 0 : 4;
    });
    close(said[1]);
    said_ = said[0];
    char taken = 0;
    holding_ = child_ > 0 && read(said_, &taken, 1) == 1 && taken == kTaken;
}

LockHolder::~LockHolder()
{
    if (said_ >= 0)
        close(said_);
    if (child_ <= 0)
        return;
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
}

bool LockHolder::lettingGo() const
{
    pollfd ready{said_, POLLIN, 0};
    char word = 0;
    if (holding_ && !lettingGo_ && poll(&ready, 1, 0) == 1 && read(said_, &word, 1) == 1)
        lettingGo_ = word == kLettingGo;
    return lettingGo_;
}

QStringList NamesIn(const QString& folder)
{
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    names.sort();
    return names;
}
