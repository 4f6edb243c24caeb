#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <sys/types.h>

// A session bus daemon of the test's own that goes as far in the
// conversation as told, then answers nothing more: a forked child listening
// on a socket in a temporary folder, killed at the end. Apart from the test's
// process, so that what the launcher does to its own sockets never reaches
// the daemon's. Each connection gets the same treatment; the start's probe
// (a bare AUTH) is answered as a daemon answers it, REJECTED EXTERNAL, but
// where the daemon stops at the first line.
class ScriptedSessionBus {
public:
    enum class StopsAfter {
        FirstLine, // answers a connection's first line with OK and a guid, then nothing
        Auth,      // answers the authentication and the file descriptors' question, never Hello
        Hello,     // answers Hello, never another call
        Nothing    // answers every line and call, each `late`
    };

    explicit ScriptedSessionBus(StopsAfter stops, std::chrono::milliseconds late = {});
    ~ScriptedSessionBus();
    ScriptedSessionBus(const ScriptedSessionBus&) = delete;
    ScriptedSessionBus& operator=(const ScriptedSessionBus&) = delete;

    // The address to give DBUS_SESSION_BUS_ADDRESS; empty when the daemon
    // could not listen.
    QString address;

    static const char* describe(StopsAfter stops);

private:
    QTemporaryDir folder_;
    pid_t daemon_ = -1;
};
