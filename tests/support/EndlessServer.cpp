#include "tests/support/EndlessServer.h"

#include "tests/support/WaitUntil.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace qf::test {

EndlessServer::EndlessServer()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 4) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the endless server could not listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

EndlessServer::~EndlessServer()
{
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
}

QString EndlessServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

bool EndlessServer::waitForEnd(std::chrono::milliseconds patience) const
{
    return waitUntil([this] { return ended_.load(); }, static_cast<int>(patience.count()));
}

bool EndlessServer::waitFor(int socket, short events) const
{
    // Short polls, so the end of the test is seen soon whatever the client does.
    while (!stopping_) {
        pollfd entry{socket, events, 0};
        const int ready = ::poll(&entry, 1, 100);
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
    return false;
}

void EndlessServer::serve()
{
    int client = -1;
    if (waitFor(listener_, POLLIN)) {
        client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    }
    if (client < 0) {
        ended_ = true;
        return;
    }
    // The request's head, read up to its blank line.
    std::string request;
    char byte = 0;
    while (request.find("\r\n\r\n") == std::string::npos && waitFor(client, POLLIN) &&
           ::recv(client, &byte, 1, 0) == 1) {
        request += byte;
    }
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    std::vector<char> chunk(64 * 1024, 'x');
    std::size_t offset = 0;
    std::size_t headLeft = head.size();
    while (waitFor(client, POLLOUT)) {
        const char* data = headLeft > 0 ? head.data() + (head.size() - headLeft) : chunk.data() + offset;
        const std::size_t size = headLeft > 0 ? headLeft : chunk.size() - offset;
        const ssize_t sent = ::send(client, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                continue;
            }
            closedByClient_ = true;
            break;
        }
        if (headLeft > 0) {
            headLeft -= static_cast<std::size_t>(sent);
        } else {
            bytesSent_ += static_cast<std::uint64_t>(sent);
            offset = (offset + static_cast<std::size_t>(sent)) % chunk.size();
        }
    }
    ::close(client);
    ended_ = true;
}

} // namespace qf::test
