#pragma once

#include <QByteArray>
#include <chrono>
#include <future>
#include <thread>

// A server on 127.0.0.1 that accepts one connection, reads one request and
// writes a fixed answer, then keeps the connection open for `holdOpen`
// before closing it. It runs on its own thread, since the client under test
// blocks the test's thread.
class OneRequestServer {
public:
    explicit OneRequestServer(QByteArray answer, std::chrono::milliseconds holdOpen = std::chrono::milliseconds(0));
    ~OneRequestServer();

    quint16 port() const { return port_; }
    QString url(const char* path = "/auto-update/moxel/version.txt") const;
    // The request as received; waits for the server to finish.
    QByteArray request();

private:
    void serve(std::promise<quint16> listening);

    QByteArray answer_;
    std::chrono::milliseconds holdOpen_;
    QByteArray request_;
    quint16 port_ = 0;
    std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort();
