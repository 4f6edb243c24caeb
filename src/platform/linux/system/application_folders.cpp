#include "platform/system/application_folders.h"

#include <QDir>

namespace platform {
namespace {

// The folders under MOXEL_SYSTEM_ROOT (unset: "/"), a development aid that
// lets the launcher run against a sample tree. The program itself never
// reads the variable.
class LinuxApplicationFolders final : public ApplicationFolders {
public:
    QString systemApplicationsFolder() override { return root() + QStringLiteral("System/Applications/"); }
    QString applicationsFolder() override { return root() + QStringLiteral("Applications"); }

private:
    static QString root()
    {
        QString root = QDir::fromNativeSeparators(qEnvironmentVariable("MOXEL_SYSTEM_ROOT"));
        if (root.isEmpty())
            return QStringLiteral("/");
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        return root;
    }
};

} // namespace

template <>
ApplicationFolders& defaultImplementation<ApplicationFolders>()
{
    static LinuxApplicationFolders folders;
    return folders;
}

} // namespace platform
