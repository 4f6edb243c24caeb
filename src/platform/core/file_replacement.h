#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace platform {

// Replaces the file at `path` with `bytes`, or leaves it byte for byte as it
// was. The bytes go to a new temporary file beside it, every write checked,
// synced, then renamed over it and the folder synced; on any failure the
// temporary file is removed. A file that existed keeps its permission bits,
// and its owner and group where the system allows (the group when the
// process belongs to it); what could not be kept is logged, and a set-user
// or set-group bit is not carried to a file whose owner or group changed.
// When `path` is a symbolic link, the file it finally leads to is replaced
// and the link stays as it is; with Links::Refuse a link is not followed
// and the save fails (EINVAL), for a file in a folder others may write to,
// where a link swapped in would carry the write out of it. Leftovers of earlier saves of that file that
// were killed part-way are removed first. Raises IOError ("PATH: reason")
// carrying the system's error code.
enum class Links { Follow, Refuse };
void ReplaceFile(const QString& path, const QByteArray& bytes, Links links = Links::Follow);

// Replaces the file at `path` with what `compose` makes of its current
// content, or leaves it as it is; other updates of a file of the same folder
// wait from the read to the replacement, so that a change another program
// saved meanwhile is not lost. The update holds an exclusive lock (flock) on
// the folder all along, asked for without waiting, again every few
// milliseconds, for kUpdateLockWaitMs at most (timed on the platform Clock).
// A holder past that is no update of ours (a stopped program, another
// account on a shared folder) and must not veto the change nor hold the
// caller: the update goes on without the lock, and logs so. A folder that
// cannot be locked at all is updated without it, as files were before.
// Locked or not, the file is replaced only if it is still the one read,
// holding the same bytes (read again just before, within `maxBytes`: a
// rewrite in place that keeps the size may keep the time stamps too):
// each update holds the lock of the file it read from that check to its
// rename (for kReplaceLockWaitMs at most, then without it, logged), and a
// file read as missing is put in place only where none has come since.
// When another update replaced it meanwhile (one that went on without the
// folder's lock, or that lock's slow holder), the file is read and composed
// again, up to kUpdateTries times in all (then EAGAIN). The content is read
// within `maxBytes`, from a regular file only and without waiting on
// anything else. `compose` gets nothing when there is no file (and owns what
// it gets, to let go of it early), and answers nothing to leave the file as
// it is; it may be called again for a file changed meanwhile, and what it
// raises ends the update, the file as it was. The replacement is
// ReplaceFile's, with `links` (a refused link is not read either). Every
// failure is raised as IOError ("PATH: reason").
//
// Our own updates hold the folder's lock for a millisecond or so (tens while
// the disk is busy syncing), 90 ms for a preferences file at its 8 MB bound,
// parsed twice (bench_saves): the wait covers those twice over, and the
// check above keeps both changes when a very busy machine holds a save
// longer. The file's lock is held only for a check and a rename. One hide
// writes two files (the preferences file and the folder's `.hidden`), so the
// window waits at most twice both waits for locks: half a second.
constexpr int kUpdateLockWaitMs = 200;
constexpr int kReplaceLockWaitMs = 50;
constexpr int kUpdateTries = 8;
using FileComposer = std::function<std::optional<QByteArray>(std::optional<QByteArray> current)>;
void UpdateFile(const QString& path, qint64 maxBytes, const FileComposer& compose, Links links = Links::Follow);

} // namespace platform
