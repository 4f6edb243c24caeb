#include "one_request_server.h"

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A listening socket on 127.0.0.1 with a port of the system's choice.
int listenOnLoopback(quint16* port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 1) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        *port = 0;
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

bool readable(int fd, int milliseconds)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, milliseconds) == 1;
}

} // namespace

OneRequestServer::OneRequestServer(QByteArray answer, std::chrono::milliseconds holdOpen)
    : answer_(std::move(answer)), holdOpen_(holdOpen)
{
    std::promise<quint16> listening;
    std::future<quint16> port = listening.get_future();
    thread_ = std::thread([this, promise = std::move(listening)]() mutable { serve(std::move(promise)); });
    port_ = port.get();
}

OneRequestServer::~OneRequestServer()
{
    if (thread_.joinable())
        thread_.join();
}

QString OneRequestServer::url(const char* path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QString::fromLatin1(path));
}

QByteArray OneRequestServer::request()
{
    if (thread_.joinable())
        thread_.join();
    return request_;
}

void OneRequestServer::serve(std::promise<quint16> listening)
{
    quint16 port = 0;
    const int server = listenOnLoopback(&port);
    listening.set_value(port);
    if (server < 0)
        return;
    const int client = readable(server, 5000) ? ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    ::close(server);
    if (client < 0)
        return;
    char buffer[4096];
    while (!request_.contains("\r\n\r\n") && readable(client, 5000)) {
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0)
            break;
        request_.append(buffer, qsizetype(n));
    }
    for (qsizetype sent = 0; sent < answer_.size();) {
        const ssize_t n = ::send(client, answer_.constData() + sent, size_t(answer_.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += n;
    }
    std::this_thread::sleep_for(holdOpen_);
    ::close(client);
}

quint16 closedPort()
{
    quint16 port = 0;
    const int fd = listenOnLoopback(&port);
    if (fd >= 0)
        ::close(fd);
    return port;
}
