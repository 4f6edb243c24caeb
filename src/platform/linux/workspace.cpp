#include "platform/workspace.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {
namespace {

class LinuxWorkspace final : public Workspace {
public:
    bool openWithActivation(const QString& path) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

} // namespace

template <>
Workspace& defaultImplementation<Workspace>()
{
    static LinuxWorkspace workspace;
    return workspace;
}

} // namespace platform
