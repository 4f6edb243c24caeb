#include "launcher_on_display.h"

#include "support/failing_writes.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/syscall.h>

namespace {

#define START(launcher) ASSERT_TRUE((launcher).start()) << (launcher).failure.toStdString()

const QByteArray kSettings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<plist version=\"1.0\">\n<dict>\n"
                             "  <key>NombreLignes</key>\n  <integer>5</integer>\n"
                             "  <key>AppsMasquees</key>\n  <array>\n  </array>\n"
                             "</dict>\n</plist>\n";

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// The launcher on a settings folder it cannot write to, Alpha hidden with
// the pointer (its save failing), then the folder writable again: a hide
// that only the close's last save can still write.
void hideAlphaWithoutASave(LauncherOnDisplay& launcher)
{
    QFile settings(launcher.settingsFile());
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly) && settings.write(kSettings) == kSettings.size());
    settings.close();
    launcher.useReadOnlySettingsFolder();
    START(launcher);
    // The badge at the top right corner of the first cell, 20 points a side.
    const QPoint cell = LauncherOnDisplay::cellCentre(0);
    launcher.moveTo(cell);
    launcher.click(cell + QPoint(95 / 2 - 10, -95 / 2 + 5));
    ASSERT_TRUE(LauncherOnDisplay::waitFor([&] {
        return launcher.output().contains(QStringLiteral("Erreur sauvegarde apps masquées: "));
    })) << "the hide's save did not fail; the launcher's output:\n"
        << launcher.output().right(2000).toStdString();
    ASSERT_EQ(contentOf(launcher.settingsFile()).toStdString(), kSettings.toStdString());
    ASSERT_TRUE(launcher.makeSettingsFolderWritable());
}

// A logout, `systemctl stop` or `kill` sends SIGTERM, a terminal's Ctrl+C
// SIGINT, its closing SIGHUP: each ends the launcher as Quit (Ctrl+Q) does,
// the hide not saved yet with it.
TEST(EndingSignals, EachEndsTheLauncherAsQuitDoesWithTheHideNotSavedYet)
{
    for (const int signal : {0, SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal == 0 ? "Ctrl+Q" : strsignal(signal));
        LauncherOnDisplay launcher;
        hideAlphaWithoutASave(launcher);
        if (testing::Test::HasFatalFailure())
            return;
        if (signal == 0)
            launcher.key(QStringLiteral("ctrl+q"));
        else
            launcher.signal(signal);
        ASSERT_TRUE(launcher.waitForExit()) << "the launcher runs on";
        EXPECT_EQ(launcher.exitStatus(), QProcess::NormalExit) << "ended by signal " << launcher.exitCode();
        EXPECT_EQ(launcher.exitCode(), 0);
        EXPECT_TRUE(contentOf(launcher.settingsFile()).contains("Alpha.app</string>"))
            << contentOf(launcher.settingsFile()).toStdString();
        EXPECT_FALSE(launcher.output().contains(QStringLiteral("perdu"))) << launcher.output().toStdString();
    }
}

// Waits until the process's main thread sleeps, as the close's last save
// does while it waits for a lock another process holds; false when it ends
// first or does not sleep within 20 s.
bool waitUntilSleeping(qint64 pid)
{
    const QString thread = QStringLiteral("/proc/%1/task/%1/").arg(pid);
    const QList<QByteArray> sleeps = {QByteArray::number(SYS_clock_nanosleep), QByteArray::number(SYS_nanosleep)};
    for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QThread::usleep(200)) {
        QFile call(thread + QStringLiteral("syscall"));
        QFile state(thread + QStringLiteral("stat"));
        if (!call.open(QIODevice::ReadOnly) || !state.open(QIODevice::ReadOnly))
            return false;
        // The state follows the command's name, in parentheses.
        const QByteArray status = state.readAll();
        if (status.mid(status.lastIndexOf(')') + 2, 1) == "Z")
            return false;
        if (sleeps.contains(call.readAll().split(' ').value(0)))
            return true;
    }
    return false;
}

// A second signal while the first one's quit runs (here while the close's
// last save waits for the locks of its folder and its file, held by other
// processes) ends the launcher at once, by that signal, the file as it was.
TEST(EndingSignals, ASecondOneWhileTheCloseSavesEndsTheLauncherAtOnce)
{
    LauncherOnDisplay launcher;
    hideAlphaWithoutASave(launcher);
    if (testing::Test::HasFatalFailure())
        return;
    const LockHolder folder(QFileInfo(launcher.settingsFile()).path(), std::chrono::minutes(1));
    const LockHolder file(launcher.settingsFile(), std::chrono::minutes(1));
    ASSERT_TRUE(folder.holding() && file.holding());

    launcher.signal(SIGTERM);
    // Stopped where the save waits, so that the second signal finds it there
    // however busy the machine.
    ASSERT_TRUE(waitUntilSleeping(launcher.processId())) << "the close's save was not seen waiting for the locks";
    launcher.hang(true);
    launcher.signal(SIGINT);
    launcher.hang(false);
    ASSERT_TRUE(launcher.waitForExit()) << "the launcher runs on";
    EXPECT_EQ(launcher.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(launcher.exitCode(), SIGINT) << "ended by the second signal";
    EXPECT_EQ(contentOf(launcher.settingsFile()).toStdString(), kSettings.toStdString()) << "the file as it was";
}

} // namespace
