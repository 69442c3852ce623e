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
namespace {

// Waits for the socket to be ready for `events` until the deadline; false when it passed first.
bool waitFor(int socket, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd entry{socket, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

} // namespace

EndlessServer::EndlessServer(std::chrono::milliseconds bound)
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
    const auto deadline = std::chrono::steady_clock::now() + bound;
    thread_ = std::thread([this, deadline] { serve(deadline); });
}

EndlessServer::~EndlessServer()
{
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

void EndlessServer::serve(std::chrono::steady_clock::time_point deadline)
{
    int client = -1;
    if (waitFor(listener_, POLLIN, deadline)) {
        client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    }
    if (client < 0) {
        ended_ = true;
        return;
    }
    // The request's head, read up to its blank line.
    std::string request;
    char byte = 0;
    while (request.find("\r\n\r\n") == std::string::npos && waitFor(client, POLLIN, deadline) &&
           ::recv(client, &byte, 1, 0) == 1) {
        request += byte;
    }
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    std::vector<char> chunk(64 * 1024, 'x');
    std::size_t offset = 0;
    std::size_t headLeft = head.size();
    while (waitFor(client, POLLOUT, deadline)) {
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
