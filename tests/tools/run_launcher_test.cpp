#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// scripts/run-launcher.sh without a display, as a newcomer's first run: in
// a copy of the source tree whose build folder holds the real launcher and
// sample generator, the install and build steps stood in for.

namespace {

bool writeExecutable(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size()
           && file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

struct ScriptRun {
    int status = -1;
    QByteArray output; // standard output and error, to the end of every process that held them
};

// Runs the command with standard output and error on one pipe, read until
// every process holding it has ended (the script's children included), or
// for two minutes at most.
ScriptRun runToTheEnd(const QStringList& command, const QProcessEnvironment& environment)
{
    ScriptRun run;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    std::vector<QByteArray> arguments, variables;
    for (const QString& argument : command)
        arguments.push_back(argument.toLocal8Bit());
    for (const QString& variable : environment.toStringList())
        variables.push_back(variable.toLocal8Bit());
    std::vector<char*> argv, envp;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    for (QByteArray& variable : variables)
        envp.push_back(variable.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0) {
        close(ends[0]);
        return run;
    }
    const QDeadlineTimer deadline(120'000);
    char buffer[4096];
    for (;;) {
        pollfd readable{ends[0], POLLIN, 0};
        const int ready = poll(&readable, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t count = read(ends[0], buffer, sizeof buffer);
        if (count <= 0)
            break;
        run.output.append(buffer, count);
    }
    close(ends[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

} // namespace

// Its last line is its own: the launcher is ended before its display, so no
// line of it (Qt's "The X11 connection broke" when the display went first,
// its log flushed as it ends) comes after.
TEST(RunLauncher, WithoutADisplayItEndsTheLauncherThenTheDisplayAndSaysSoLast)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir tree(root.path());
    for (const char* folder : {"scripts", "build/src", "build/tools", "bin", "home"})
        ASSERT_TRUE(tree.mkpath(QLatin1String(folder)));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MOXEL_SOURCE_DIR "/scripts/run-launcher.sh"),
                            tree.filePath(QStringLiteral("scripts/run-launcher.sh"))));
    const QByteArray nothing = "#!/bin/sh\nexit 0\n";
    ASSERT_TRUE(writeExecutable(tree.filePath(QStringLiteral("scripts/install-packages.sh")), nothing));
    ASSERT_TRUE(writeExecutable(tree.filePath(QStringLiteral("bin/cmake")), nothing));
    ASSERT_TRUE(QFile::link(QStringLiteral(MOXEL_EXECUTABLE), tree.filePath(QStringLiteral("build/src/moxel"))));
    ASSERT_TRUE(QFile::link(QStringLiteral(MOXEL_MAKE_SAMPLE_APPS),
                            tree.filePath(QStringLiteral("build/tools/make_sample_apps"))));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("HOME"), tree.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("PATH"),
                       tree.filePath(QStringLiteral("bin")) + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("MOXEL_SCREENSHOT_DELAY"), QStringLiteral("2"));
    const QString shot = tree.filePath(QStringLiteral("shot.png"));
    const ScriptRun run =
        runToTheEnd({QStringLiteral("/bin/bash"), tree.filePath(QStringLiteral("scripts/run-launcher.sh")), shot},
                    environment);

    const QString output = QString::fromUtf8(run.output);
    EXPECT_EQ(run.status, 0) << output.toStdString();
    EXPECT_TRUE(QFile(shot).size() > 0) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("X11 connection broke"))) << output.toStdString();
    const QStringList lines = output.trimmed().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.last().toStdString(), ("Screenshot saved to " + shot).toStdString()) << output.toStdString();
}
