#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace platform {

// What tells one version of a file from another without reading it: the
// file itself (device and inode), its size, and the times of its last
// change of content and of any change. A file replaced (a new inode) or
// written again (new times) has another stamp.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool folder = false; // what the path leads to is a folder
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of what `path` leads to; nothing when there is nothing there.
std::optional<FileStamp> StampOf(const QString& path);
// The stamp of an open file.
std::optional<FileStamp> StampOf(const QFile& file);

} // namespace platform
