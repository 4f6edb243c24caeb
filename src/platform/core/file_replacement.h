#pragma once

#include <QByteArray>
#include <QString>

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

} // namespace platform
