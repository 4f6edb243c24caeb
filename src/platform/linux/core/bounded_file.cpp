#include "platform/linux/core/bounded_file.h"

#include "platform/core/bounded_read.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int OpenRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode, bool followLinks)
{
    file.setFileName(path);
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return errno == ELOOP && !followLinks ? EINVAL : errno;
    struct stat status {};
    int failure = 0;
    if (fstat(fd, &status) != 0)
        failure = errno;
    else if (!S_ISREG(status.st_mode))
        failure = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    else if (!file.open(fd, mode, QFileDevice::AutoCloseHandle))
        failure = EIO;
    if (failure != 0)
        ::close(fd);
    return failure;
}

} // namespace platform

namespace platform::linux_impl {

std::optional<QByteArray> ReadBoundedFile(const QString& path, qint64 maxBytes)
{
    QFile file;
    if (OpenRegularFile(file, path) != 0)
        return std::nullopt;
    return ReadAtMost(file, maxBytes);
}

} // namespace platform::linux_impl
