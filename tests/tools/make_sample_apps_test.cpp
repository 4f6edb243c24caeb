#include "support/qt_print.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The sample generator run as a user runs it, from a folder of its own: an
// option is never taken for the folder to write into.

namespace {

struct ToolRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun runTool(const QString& workingFolder, const QStringList& arguments)
{
    QProcess tool;
    tool.setWorkingDirectory(workingFolder);
    tool.start(QStringLiteral(MOXEL_MAKE_SAMPLE_APPS), arguments);
    // No timing is checked: a tool that hung would be ended by the test's
    // own time limit.
    tool.waitForFinished(-1);
    ToolRun run;
    run.status = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.out = tool.readAllStandardOutput();
    run.err = tool.readAllStandardError();
    return run;
}

QStringList everythingIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

struct RefusedCase {
    QStringList arguments;
    int status;
    bool usageOnStandardOutput; // else on standard error, with nothing on standard output
};

} // namespace

TEST(MakeSampleApps, HelpAndUnknownOptionsPrintTheUsageAndWriteNothing)
{
    const RefusedCase cases[] = {
        {{QStringLiteral("--help")}, 0, true},
        {{QStringLiteral("-h")}, 0, true},
        {{QStringLiteral("samples"), QStringLiteral("--help")}, 0, true},
        {{QStringLiteral("--bogus")}, 2, false},
        {{QStringLiteral("-x")}, 2, false},
        {{QStringLiteral("-")}, 2, false},
        {{QStringLiteral("samples"), QStringLiteral("--bogus")}, 2, false},
        {{QStringLiteral("--bogus"), QStringLiteral("--help")}, 2, false},
        {{}, 2, false},
        {{QStringLiteral("samples"), QStringLiteral("more")}, 2, false},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const ToolRun run = runTool(folder.path(), c.arguments);
        EXPECT_EQ(run.status, c.status);
        const QByteArray& usage = c.usageOnStandardOutput ? run.out : run.err;
        EXPECT_TRUE(usage.contains("usage: make_sample_apps ROOT\n")) << usage.toStdString();
        EXPECT_TRUE((c.usageOnStandardOutput ? run.err : run.out).isEmpty());
        for (const QString& argument : c.arguments) {
            if (argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("--help")
                && argument != QLatin1String("-h"))
                EXPECT_TRUE(run.err.contains("unknown option " + argument.toUtf8() + '\n')) << run.err.toStdString();
        }
        EXPECT_EQ(everythingIn(folder.path()), QStringList());
    }
}

TEST(MakeSampleApps, WritesTheTreeIntoTheFolderItIsGiven)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const ToolRun run = runTool(folder.path(), {QStringLiteral("samples")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("bundles written under")) << run.out.toStdString();
    EXPECT_EQ(everythingIn(folder.path()), QStringList{QStringLiteral("samples")});
    const QString root = folder.filePath(QStringLiteral("samples"));
    EXPECT_TRUE(QDir(root).exists(QStringLiteral("System/Applications/Calculatrice.app/Contents/Info.plist")));
    EXPECT_TRUE(QDir(root).exists(QStringLiteral("Applications/Atelier Photo.app/Contents/Info.plist")));
    // The alias reaches its bundle although the folder was given relative to
    // where the tool ran; the broken link is the one meant to be broken.
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/Applications/Raccourci.app/Contents/Info.plist")).isFile());
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/Applications/Disparu.app")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Applications/Disparu.app")));
}
