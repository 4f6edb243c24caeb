#include "platform/property_lists/command_runner.h"

#include "platform/linux/property_lists/in_process_tools.h"

#include <QFileInfo>
#include <QProcess>

namespace platform {
namespace {

class LinuxCommandRunner final : public CommandRunner {
public:
    CommandResult run(const QStringList& arguments) override
    {
        if (arguments.isEmpty())
            return {127, QString()};
        const QString tool = QFileInfo(arguments.first()).fileName();
        const QStringList rest = arguments.mid(1);
        if (tool == QLatin1String("defaults"))
            return linux_impl::RunDefaultsTool(rest);
        if (tool == QLatin1String("plutil"))
            return linux_impl::RunPlutilTool(rest);

        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(arguments.first(), rest);
        if (!process.waitForStarted())
            return {127, QString()};
        process.closeWriteChannel();
        process.waitForFinished(-1);
        CommandResult result;
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 128;
        result.output = QString::fromUtf8(process.readAllStandardOutput())
                        + QString::fromUtf8(process.readAllStandardError());
        return result;
    }
};

} // namespace

template <>
CommandRunner& defaultImplementation<CommandRunner>()
{
    static LinuxCommandRunner runner;
    return runner;
}

} // namespace platform
