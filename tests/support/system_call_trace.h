#pragma once

#include "support/child_within.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <functional>

// One system call of a traced child, seen as it enters the kernel (the child
// stopped before the call runs) and again as it leaves (with its result).
struct TracedCall {
    bool leaving = false;
    long number = -1; // SYS_... of <sys/syscall.h>
    std::array<std::uint64_t, 6> arguments{};
    long result = 0; // when leaving: the value returned, or -errno
    // The paths the call names, for the calls that name files (open, stat,
    // rename, unlink, readlink and their "at" forms), else empty.
    QByteArray path;
    QByteArray secondPath; // a rename's new name
    // The descriptor the call works on, for read, write, fsync, fdatasync and
    // close, else -1.
    int descriptor = -1;
};

// Whether system calls can be traced here (ptrace and its system-call
// information, Linux 5.3 on).
bool CanTraceSystemCalls();

// Runs `body` in a forked child (see ForkRunning) traced with ptrace, and
// shows `watch` each of its system calls as it enters and as it leaves. The
// child waits while `watch` runs, so what `watch` changes on disk is there
// before the call goes on: a race made certain.
ChildEnd RunTracingSystemCalls(const std::function<int()>& body, const std::function<void(const TracedCall&)>& watch);
