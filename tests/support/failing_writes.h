#pragma once

#include "support/child_within.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <sys/resource.h>

// Ways of making a write really fail, each used inside a forked child so the
// test process keeps its own limits, signals and mounts.

// In the child: writes past `bytes` fail with EFBIG after writing what fits.
void FailWritesPast(rlim_t bytes);

// In the child: a write past `bytes` gets the process killed with SIGKILL,
// leaving behind whatever it had written.
void KillWriterPast(rlim_t bytes);

// In the child: `folder` becomes read-only, through a read-only bind mount in
// a private mount namespace (permission bits do not stop root). False when
// the system refuses.
bool MakeFolderReadOnly(const QString& folder);

// In the child: files can only be made with a name, as on file systems
// without unnamed temporary files (NFS, most FUSE ones): opening with
// O_TMPFILE fails with EOPNOTSUPP. False when the system refuses.
bool DenyUnnamedFiles();

// Another process holding an exclusive lock (flock) on `path`: a folder, as
// an update of a file of it takes, or a file, as an update takes the file
// it read to replace it. Held from its construction until `held` has passed
// or it is destroyed; `beforeLettingGo`, when given, runs in that process
// once `held` has passed, the lock still held. It says through a pipe when
// it took the lock and when it lets go of it, so that a test measures from
// its clock, not its own.
class LockHolder {
public:
    LockHolder(const QString& path, std::chrono::milliseconds held,
               const std::function<void()>& beforeLettingGo = nullptr);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    // Whether the other process took the lock.
    bool holding() const { return holding_; }
    // Whether the other process has said it lets go of the lock: it says so
    // once `held` has passed, just before it does. A call that waited for
    // the lock comes back only after that.
    bool lettingGo() const;

private:
    pid_t child_ = -1;
    int said_ = -1; // the end of the pipe it speaks through
    bool holding_ = false;
    mutable bool lettingGo_ = false;
};

// The names in `folder` other than "." and "..", hidden ones included, sorted.
QStringList NamesIn(const QString& folder);
