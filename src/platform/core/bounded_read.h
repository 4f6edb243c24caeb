#pragma once

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <optional>

namespace platform {

// Opens `path` for reading without waiting on it: a pipe with no writer or a
// device would hold the caller for good. The file is opened non-blocking and
// kept only when what was opened is a regular file, so one swapped for a pipe
// after any earlier look at the path is refused too. 0 when `file` is open,
// else the errno: EISDIR for a folder, EINVAL for any other kind of file.
// A reader that takes only parts of the file asks for it unbuffered. Without
// `followLinks`, a symbolic link in the file's place is refused (EINVAL).
int OpenRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode = QIODevice::ReadOnly,
                    bool followLinks = true);

// The rest of an open file, read to its end; nothing when it holds more than
// maxBytes or a read fails (the file's error() then tells which). The size
// the file reports is only a hint: files of /proc report 0 and hold far
// more, and a file may grow while it is read, so reading stops one byte past
// the bound whatever the size said.
inline std::optional<QByteArray> ReadAtMost(QFile& file, qint64 maxBytes)
{
    const qint64 reported = file.size() - file.pos();
    if (reported > maxBytes)
        return std::nullopt;
    constexpr qint64 kChunk = 64 * 1024;
    QByteArray bytes;
    bytes.reserve(qsizetype(std::max<qint64>(reported, 0) + 1));
    while (bytes.size() <= maxBytes) {
        const qsizetype start = bytes.size();
        // Into the room reserved while there is some: a file of the size it
        // reported is read without growing (and copying) the buffer.
        const qint64 room = bytes.capacity() - start;
        bytes.resize(start + qsizetype(std::min(room > 0 ? room : kChunk, maxBytes + 1 - start)));
        const qint64 read = file.read(bytes.data() + start, bytes.size() - start);
        bytes.resize(start + qsizetype(std::max<qint64>(read, 0)));
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
    }
    if (bytes.size() > maxBytes)
        return std::nullopt;
    return bytes;
}

} // namespace platform
