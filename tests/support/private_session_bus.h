#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <csignal>

// A session bus of the test's own (dbus-daemon --session), stopped at its
// end: no test reaches the user's session bus. Header only, so that the
// programs that drive the real launcher use it too.
class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        if (!available())
            return;
        daemon_.start(QStringLiteral("/usr/bin/dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000))
            address = QString::fromUtf8(daemon_.readLine().trimmed());
    }
    ~PrivateSessionBus()
    {
        if (daemon_.state() == QProcess::NotRunning)
            return;
        hang(false);
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    static bool available() { return QFile::exists(QStringLiteral("/usr/bin/dbus-daemon")); }

    // Stops the daemon where it is (SIGSTOP), as a bus that hangs: it still
    // takes connections, and answers none; or lets it go on (SIGCONT).
    void hang(bool stopped)
    {
        if (daemon_.state() == QProcess::Running)
            ::kill(pid_t(daemon_.processId()), stopped ? SIGSTOP : SIGCONT);
    }

    // The address to give DBUS_SESSION_BUS_ADDRESS; empty when the daemon
    // did not start.
    QString address;

private:
    QProcess daemon_;
};

// An address that leads to no bus: a socket path in a folder of the
// caller's own that nothing listens on.
inline QString NoSessionBusIn(const QString& folder)
{
    return QStringLiteral("unix:path=") + folder + QStringLiteral("/no-session-bus");
}
