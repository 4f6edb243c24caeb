#include "platform/core/file_stamp.h"

#include <sys/stat.h>

namespace platform {

namespace {

FileStamp stampFrom(const struct stat& status)
{
    return {quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
            qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
            qint64(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec,
            S_ISDIR(status.st_mode)};
}

} // namespace

std::optional<FileStamp> StampOf(const QString& path)
{
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return stampFrom(status);
}

std::optional<FileStamp> StampOf(const QFile& file)
{
    struct stat status {};
    if (file.handle() < 0 || fstat(file.handle(), &status) != 0)
        return std::nullopt;
    return stampFrom(status);
}

} // namespace platform
