#include "platform/system/file_access.h"

#include <QFileInfo>

namespace platform {
namespace {

class LinuxFileAccess final : public FileAccess {
public:
    bool exists(const QString& path) override { return QFileInfo::exists(path); }
    bool isReadable(const QString& path) override { return QFileInfo(path).isReadable(); }
};

} // namespace

template <>
FileAccess& defaultImplementation<FileAccess>()
{
    static LinuxFileAccess access;
    return access;
}

} // namespace platform
