#include "platform/core/file_replacement.h"

#include "platform/core/bounded_read.h"
#include "platform/core/errors.h"
#include "platform/core/file_stamp.h"
#include "platform/system/clock.h"
#include "platform/system/system_log.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// Temporary files are named "." + the file's name (without its own leading
// dot) + this marker + kRandomChars letters or digits, so that a later save
// knows its own leftovers and nothing else.
constexpr char kMarker[] = ".moxel-save-";
constexpr int kRandomChars = 8;
// A live save holds a lock on its temporary file; one that nobody locks and
// that has not changed for this long is a leftover. The age covers the
// instant between creating the file and locking it, and file systems whose
// locks do not reach other machines.
constexpr time_t kLeftoverAgeSeconds = 10 * 60;
// Symbolic links followed before giving up, as the system does.
constexpr int kMaxLinks = 40;

[[noreturn]] void raise(const QByteArray& path, int code)
{
    throw IOError(QFile::decodeName(path) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code)), code);
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray temporaryPrefix(const QByteArray& name)
{
    return '.' + (name.startsWith('.') ? name.mid(1) : name) + kMarker;
}

bool isLeftoverName(const QByteArray& entry, const QByteArray& prefix)
{
    if (entry.size() != prefix.size() + kRandomChars || !entry.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// The file a chain of symbolic links finally names, which need not exist.
QByteArray finalTarget(QByteArray path)
{
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat status {};
        if (lstat(path.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = readlink(path.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            raise(path, errno);
        if (length >= target.size())
            raise(path, ENAMETOOLONG);
        target.truncate(length);
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
    raise(path, ELOOP);
}

// Removes the temporary files of saves of `name` that died part-way. Only
// regular files with the exact name pattern, unlocked and unchanged for a
// while, are removed; anything else in the folder is not opened.
void removeLeftovers(const QByteArray& folder, const QByteArray& name)
{
    const QByteArray prefix = temporaryPrefix(name);
    DIR* directory = opendir(folder.constData());
    if (!directory)
        return;
    const int folderFd = dirfd(directory);
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(directory)) {
        const QByteArray entryName(entry->d_name);
        if (!isLeftoverName(entryName, prefix))
            continue;
        struct stat status {};
        if (fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)
            || now - status.st_mtime < kLeftoverAgeSeconds)
            continue;
        const int fd = openat(folderFd, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        if (fstat(fd, &opened) == 0 && opened.st_dev == status.st_dev && opened.st_ino == status.st_ino
            && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(folderFd, entry->d_name, 0);
        close(fd);
    }
    closedir(directory);
}

// A new file beside `target` with a name of the temporary pattern, opened
// for writing; its path goes to `temporary`.
int createTemporary(const QByteArray& folder, const QByteArray& name, QByteArray& temporary)
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray candidate = folder + '/' + temporaryPrefix(name);
        for (int i = 0; i < kRandomChars; ++i)
            candidate += kAlphabet[QRandomGenerator::system()->bounded(int(sizeof kAlphabet - 1))];
        const int fd = open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temporary = candidate;
            return fd;
        }
        if (errno != EEXIST)
            raise(folder + '/' + name, errno);
    }
    raise(folder + '/' + name, EEXIST);
}

// Gives the new file the old one's owner and group where the system lets
// this process: any owner takes privilege, a group needs the process to
// belong to it. What could not be kept is logged once the file is in place.
struct Ownership {
    bool ownerKept = true;
    bool groupKept = true;
};

Ownership keepOwnership(int fd, const struct stat& old)
{
    struct stat made {};
    if (fstat(fd, &made) != 0)
        return {false, false};
    if ((made.st_uid == old.st_uid && made.st_gid == old.st_gid) || fchown(fd, old.st_uid, old.st_gid) == 0)
        return {};
    return {made.st_uid == old.st_uid, made.st_gid == old.st_gid || fchown(fd, uid_t(-1), old.st_gid) == 0};
}

void logOwnershipLost(const QByteArray& path, const Ownership& kept, const struct stat& old)
{
    const QString owner = QStringLiteral("son propriétaire (uid %1)").arg(old.st_uid);
    const QString group = QStringLiteral("son groupe (gid %1)").arg(old.st_gid);
    const QString lost = !kept.ownerKept && !kept.groupKept ? owner + QStringLiteral(" ni ") + group
                         : kept.ownerKept                   ? group
                                                            : owner;
    SystemLogWrite(QStringLiteral("Fichier remplacé sans garder ") + lost + QStringLiteral(" : ")
                   + QFile::decodeName(path));
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* next = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t written = write(fd, next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            errno = EIO;
            return false;
        }
        // A short write is followed by another, which names the cause when
        // the rest cannot be written either.
        next += written;
        left -= size_t(written);
    }
    return true;
}

// Puts the new file in the old one's place: 0 once done, kLeftAsItWas when
// it declined to (the new file is then removed), else the errno.
constexpr int kLeftAsItWas = -1;
using PutInPlace = std::function<int(const QByteArray& temporary, const QByteArray& target)>;

int renameOver(const QByteArray& temporary, const QByteArray& target)
{
    return rename(temporary.constData(), target.constData()) == 0 ? 0 : errno;
}

// ReplaceFile's work, the last step `put`'s; false when it declined.
bool replaceFile(const QString& path, const QByteArray& bytes, Links links, const PutInPlace& put)
{
    const QByteArray asked = QFile::encodeName(path);
    const QByteArray target = links == Links::Follow ? finalTarget(asked) : asked;
    struct stat existing {};
    const bool exists = lstat(target.constData(), &existing) == 0;
    if (!exists && errno != ENOENT)
        raise(asked, errno);
    // A folder, a pipe or a refused link in the file's place is not a file
    // to replace.
    if (exists && !S_ISREG(existing.st_mode))
        raise(asked, S_ISDIR(existing.st_mode) ? EISDIR : EINVAL);

    const QByteArray folder = folderOf(target);
    const QByteArray name = nameOf(target);
    removeLeftovers(folder, name);

    QByteArray temporary;
    const int fd = createTemporary(folder, name, temporary);
    const auto fail = [&](int code) {
        unlink(temporary.constData());
        close(fd);
        raise(asked, code);
    };
    // Held until the rename, so that another save does not take this file
    // for a leftover.
    flock(fd, LOCK_EX);
    Ownership kept;
    mode_t mode = 0;
    if (exists) {
        kept = keepOwnership(fd, existing);
        // A set-id bit goes only with the owner or group it names.
        mode = existing.st_mode & 07777;
        if (!kept.ownerKept)
            mode &= ~mode_t(S_ISUID);
        if (!kept.groupKept)
            mode &= ~mode_t(S_ISGID);
        // Before the bytes, so that a private file is never readable by others.
        if (fchmod(fd, mode) != 0)
            fail(errno);
    }
    if (!writeAll(fd, bytes))
        fail(errno);
    // A write by a process without privilege clears the set-id bits.
    if ((mode & (S_ISUID | S_ISGID)) != 0 && fchmod(fd, mode) != 0)
        fail(errno);
    if (fsync(fd) != 0)
        fail(errno);
    if (const int outcome = put(temporary, target); outcome == kLeftAsItWas) {
        unlink(temporary.constData());
        close(fd);
        return false;
    } else if (outcome != 0) {
        fail(outcome);
    }
    close(fd);
    if (!kept.ownerKept || !kept.groupKept)
        logOwnershipLost(target, kept, existing);

    // The rename itself reaches the disk with the folder. The file is in
    // place already: a folder that cannot be synced is no failed save.
    const int folderFd = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return true;
}

} // namespace

void ReplaceFile(const QString& path, const QByteArray& bytes, Links links)
{
    replaceFile(path, bytes, links, renameOver);
}

namespace {

// An exclusive lock (flock) on `fd`, asked for without waiting: 0 once had,
// EWOULDBLOCK while another holds it, or what else stops it.
int tryLock(int fd)
{
    int failure = 0;
    do
        failure = flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    while (failure == EINTR);
    return failure;
}

// The lock asked for again every few milliseconds until `deadline` (in
// microseconds on the platform Clock) has passed: as tryLock.
int lockBefore(int fd, qint64 deadline)
{
    Clock& clock = use<Clock>();
    int failure = tryLock(fd);
    while (failure == EWOULDBLOCK && clock.microseconds() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        failure = tryLock(fd);
    }
    return failure;
}

qint64 deadlineIn(int milliseconds)
{
    return use<Clock>().microseconds() + qint64(milliseconds) * 1000;
}

// The folder's lock, held while it lives once had; none when the folder
// cannot be opened or locked at all (a file system without locks).
class FolderLock {
public:
    explicit FolderLock(const QByteArray& path)
    {
        fd_ = open(folderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0)
            return;
        int failure = tryLock(fd_);
        if (failure == EWOULDBLOCK)
            failure = lockBefore(fd_, deadlineIn(kUpdateLockWaitMs));
        settle(failure);
    }
    ~FolderLock()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Whether another process holds the lock, as far as the last try saw.
    bool heldByAnother() const { return heldByAnother_; }

    // Asks for the lock once more, without waiting.
    void tryTaking()
    {
        if (fd_ >= 0 && !had_)
            settle(tryLock(fd_));
    }

private:
    void settle(int failure)
    {
        had_ = failure == 0;
        heldByAnother_ = failure == EWOULDBLOCK;
        if (failure != 0 && !heldByAnother_) {
            close(fd_);
            fd_ = -1;
        }
    }

    int fd_ = -1;
    bool had_ = false;
    bool heldByAnother_ = false;
};

// The file as an update read it: nothing when there was none. The file
// stays open until the update's try ends, so that its inode cannot pass to
// a file made meanwhile and pass for it. The bytes go to the composer, which
// may let go of them early (a file at its bound is megabytes): what is kept
// to tell them from the file's later bytes is their size and hash, keyed
// afresh for each read so that no writer can aim at it.
struct ReadFile {
    QFile file;
    std::optional<QByteArray> bytes;
    std::optional<FileStamp> stamp;
    qint64 size = 0;
    size_t key = 0;
    size_t hash = 0;
};

// The hash goes slice by slice, so that the file read again is hashed as it
// comes: held whole a second time, a file at its bound cost a save at that
// bound a good part of its time again in fresh memory.
constexpr qsizetype kHashSlice = 64 * 1024;

size_t hashOfSlices(QByteArrayView bytes, size_t key)
{
    size_t hash = key;
    for (qsizetype at = 0; at < bytes.size(); at += kHashSlice)
        hash = qHash(bytes.sliced(at, std::min(kHashSlice, bytes.size() - at)), hash);
    return hash;
}

void readCurrent(ReadFile& read, const QString& path, const QByteArray& encoded, qint64 maxBytes, Links links)
{
    if (const int failure = OpenRegularFile(read.file, path, QIODevice::ReadOnly, links == Links::Follow);
        failure == ENOENT)
        return;
    else if (failure != 0)
        raise(encoded, failure);
    // Taken first: a file written again while it is read has changed since.
    read.stamp = StampOf(read.file);
    errno = 0;
    read.bytes = ReadAtMost(read.file, maxBytes);
    if (!read.bytes)
        raise(encoded, read.file.error() == QFileDevice::NoError ? EFBIG : (errno ? errno : EIO));
    read.size = read.bytes->size();
    read.key = size_t(QRandomGenerator::system()->generate64());
    read.hash = hashOfSlices(*read.bytes, read.key);
}

// Whether the file read still holds the bytes read from it. Its stamp
// cannot tell alone: a file rewritten in place with its size kept, within
// one tick of coarse time stamps (or through a mapping whose page stays
// writable), keeps it. Read again from its start, within its bound.
bool sameBytes(ReadFile& read, qint64 maxBytes)
{
    if (!read.file.seek(0))
        return false;
    QByteArray slice(kHashSlice, Qt::Uninitialized);
    size_t hash = read.key;
    qint64 size = 0;
    for (qsizetype filled = kHashSlice; filled == kHashSlice;) {
        filled = 0;
        while (filled < kHashSlice) {
            const qint64 got = read.file.read(slice.data() + filled, kHashSlice - filled);
            if (got < 0)
                return false;
            if (got == 0)
                break;
            filled += qsizetype(got);
        }
        size += filled;
        if (size > maxBytes)
            return false;
        if (filled > 0)
            hash = qHash(QByteArrayView(slice.constData(), filled), hash);
    }
    return size == read.size && hash == read.hash;
}

// Renames `temporary` over `target` only when the file there is still the
// one `read` found, holding the bytes read. Every update holds the lock
// (flock) of the file it read from this check to its rename, so that two of
// them cannot both find it unchanged, whether they have the folder's lock
// or not. The lock is waited for until `deadline`: another update holds it
// only for a check and a rename, a holder past that is none of ours, and the
// file is checked and replaced without it. The wait's end is set at the
// first wait, and kept for the later tries of the update. A file read as
// missing is put in place only where none has come since.
int renameIfUnchanged(const QByteArray& temporary, const QByteArray& target, ReadFile& read, qint64 maxBytes,
                      std::optional<qint64>& deadline)
{
    if (!read.stamp) {
        if (renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno == EEXIST)
            return kLeftAsItWas;
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        // A file system that cannot refuse to replace.
        return StampOf(QFile::decodeName(target)) ? kLeftAsItWas : renameOver(temporary, target);
    }
    const int fd = read.file.handle();
    int failure = tryLock(fd);
    if (failure == EWOULDBLOCK) {
        if (!deadline)
            deadline = deadlineIn(kReplaceLockWaitMs);
        failure = lockBefore(fd, *deadline);
    }
    if (failure == EWOULDBLOCK)
        SystemLogWrite(QStringLiteral("Verrou du fichier non obtenu en %1 ms, remplacé sans lui : ")
                           .arg(kReplaceLockWaitMs)
                       + QFile::decodeName(target));
    const bool unchanged = StampOf(QFile::decodeName(target)) == read.stamp && sameBytes(read, maxBytes);
    const int outcome = unchanged ? renameOver(temporary, target) : kLeftAsItWas;
    flock(fd, LOCK_UN);
    return outcome;
}

} // namespace

void UpdateFile(const QString& path, qint64 maxBytes, const FileComposer& compose, Links links)
{
    const QByteArray encoded = QFile::encodeName(path);
    FolderLock lock(encoded);
    if (lock.heldByAnother())
        SystemLogWrite(QStringLiteral("Verrou du dossier non obtenu en %1 ms, mise à jour sans lui : ")
                           .arg(kUpdateLockWaitMs)
                       + path);
    std::optional<qint64> fileLockDeadline;
    for (int tries = 1;; ++tries) {
        ReadFile read;
        readCurrent(read, path, encoded, maxBytes, links);
        const std::optional<QByteArray> bytes = compose(std::move(read.bytes));
        if (!bytes)
            return;
        const bool replaced =
            replaceFile(path, *bytes, links, [&](const QByteArray& temporary, const QByteArray& target) {
                return renameIfUnchanged(temporary, target, read, maxBytes, fileLockDeadline);
            });
        if (replaced)
            return;
        if (tries == kUpdateTries)
            throw IOError(path + QStringLiteral(": replaced by other saves at each of %1 tries").arg(kUpdateTries),
                          EAGAIN);
        // Another update came between the read and the replacement: the
        // folder's lock may be free by now.
        lock.tryTaking();
    }
}

} // namespace platform
