#include "platform/desktop/workspace.h"

#include "platform/linux/property_lists/bundle_declarations.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace platform {
namespace {

// The program a bundle names in CFBundleExecutable, inside its Contents/MacOS
// folder; empty when the name is missing, would lead out of that folder, or
// names nothing that can be run.
QString bundleExecutable(const QString& bundlePath)
{
    if (!QFileInfo(bundlePath).isDir())
        return QString();
    const QString name =
        linux_impl::ReadBoundedBundleInfo(bundlePath).value(QStringLiteral("CFBundleExecutable")).toString();
    // The name comes from the bundle itself: it may only name a file of the folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return QString();
    const QFileInfo program(QDir(bundlePath).filePath(QStringLiteral("Contents/MacOS/") + name));
    if (!program.isFile() || !program.isExecutable())
        return QString();
    return program.absoluteFilePath();
}

class LinuxWorkspace final : public Workspace {
public:
    bool openWithActivation(const QString& path) override
    {
        const QString program = bundleExecutable(path);
        if (!program.isEmpty())
            return QProcess::startDetached(program, {}, QFileInfo(program).absolutePath());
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
