/*
 * Each server owns one listening loopback socket and one thread. The constructor binds to a port
 * of the kernel's choosing, reads it back and starts serve(), which accepts one client, reads its
 * request head and then streams a body until the client goes away or the destructor sets
 * stopping_. The thread reports through atomics (requested_, ended_, closedByClient_, bytesSent_)
 * that the test reads from its own thread. closesAtItsDeadline builds a fresh batch of trickling
 * servers for each trial and judges them through those flags, and mostSentToABoundedClient derives
 * a byte bound from the kernel's TCP buffer limits.
 */
#include "tests/support/EndlessServer.h"

#include "tests/support/WaitUntil.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace qf::test {

EndlessServer::EndlessServer(Body body) : body_(body)
{
    // SOCK_CLOEXEC keeps the listening socket out of programs the test runs. The zeroed sin_port
    // below asks the kernel for any free port, which getsockname then reports.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // If socket() failed, listener_ is negative and short-circuiting skips the later calls. The
    // backlog of 4 is more than the single accept serve() makes.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 4) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the endless server could not listen");
    }
    port_ = ntohs(address.sin_port);
    // Started last, so serve() finds listener_ and port_ already set.
    thread_ = std::thread([this] { serve(); });
}

EndlessServer::~EndlessServer()
{
    // stopping_ makes every waitFor loop give up within its 100 ms poll slice, so join does not
    // wait on a client that stays connected.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
}

QString EndlessServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

// Worked example with cap 16 MiB, a tcp_rmem maximum of 6 MiB and a tcp_wmem maximum of 4 MiB: 16
// + 8 + 6 + 4 gives 34 MiB.
std::uint64_t EndlessServer::mostSentToABoundedClient(std::uint64_t cap)
{
    // The third of "min default max" is the largest size the kernel lets a buffer grow to.
    const auto largest = [](const char* path) {
        std::ifstream sizes(path);
        std::uint64_t smallest = 0;
        std::uint64_t usual = 0;
        std::uint64_t most = 0;
        sizes >> smallest >> usual >> most;
        // A missing file or fewer than three numbers leaves the stream failed, and the test stops
        // rather than using a bound built on zero.
        if (!sizes) {
            throw std::runtime_error(std::string("could not read ") + path);
        }
        return most;
    };
    constexpr std::uint64_t heldByTheClient = 8 * 1024 * 1024;
    return cap + heldByTheClient + largest("/proc/sys/net/ipv4/tcp_rmem") + largest("/proc/sys/net/ipv4/tcp_wmem");
}

::testing::AssertionResult EndlessServer::closesAtItsDeadline(int count, const DeadlineTrial& trial)
{
    // Deadlines of 300 ms, 1.2 s, 4.8 s and 19.2 s are tried. The next one, 76.8 s, is past a
    // minute, so there are at most four trials.
    for (std::chrono::milliseconds deadline{300}; deadline < std::chrono::minutes(1); deadline *= 4) {
        // New servers for each trial, so no flag or connection carries over. The previous trial's
        // servers are destroyed when this vector leaves scope.
        std::vector<std::unique_ptr<EndlessServer>> servers;
        std::vector<EndlessServer*> targets;
        for (int i = 0; i < count; ++i) {
            servers.push_back(std::make_unique<EndlessServer>(Body::trickle));
            targets.push_back(servers.back().get());
        }
        trial(targets, deadline);
        // The clients have given up, so whatever request they sent is on its way; the wait only
        // lets a slow server thread read it. A request that never went out means another trial.
        const bool allRequested = std::all_of(servers.begin(), servers.end(), [](const auto& server) {
            // all_of stops at the first server whose request did not arrive, and that whole trial
            // is discarded.
            return waitUntil([&server] { return server->requested(); }, 10000);
        });
        if (!allRequested) {
            continue;
        }
        for (std::size_t i = 0; i < servers.size(); ++i) {
            // waitForEnd's default patience is two minutes, which the message repeats.
            if (!servers[i]->waitForEnd()) {
                return ::testing::AssertionFailure()
                       << "server " << i << " was still sending two minutes after its client gave up";
            }
            // ended_ without closedByClient_ means the thread left because it was stopped or a
            // wait failed, not because the peer closed.
            if (!servers[i]->closedByClient()) {
                return ::testing::AssertionFailure() << "server " << i << " stopped without its client closing";
            }
        }
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "in no trial did every request arrive before its deadline";
}

bool EndlessServer::waitForEnd(std::chrono::milliseconds patience) const
{
    return waitUntil([this] { return ended_.load(); }, static_cast<int>(patience.count()));
}

bool EndlessServer::waitFor(int socket, short events, std::chrono::steady_clock::time_point until) const
{
    // Short polls, so the end of the test is seen soon whatever the client does.
    while (!stopping_) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd entry{socket, events, 0};
        // Each poll lasts at most 100 ms, after which stopping_ and the deadline are checked
        // again. With the default until, only stopping_ or a poll error ends the wait.
        const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
        // poll also reports POLLHUP and POLLERR without being asked, so a closed peer counts as
        // ready. The send or recv that follows then sees the failure.
        if (ready > 0) {
            return true;
        }
        // An interrupted poll just polls again; any other error gives up.
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
    return false;
}

void EndlessServer::serve()
{
    int client = -1;
    // When the test ends before anyone connects, the wait fails, client stays -1 and the thread
    // ends with ended_ set.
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
    // One byte per recv, so reading stops exactly at the blank line. A client that closes or goes
    // quiet ends the loop with requested_ left false.
    while (request.find("\r\n\r\n") == std::string::npos && waitFor(client, POLLIN) &&
           ::recv(client, &byte, 1, 0) == 1) {
        request += byte;
    }
    requested_ = request.find("\r\n\r\n") != std::string::npos;
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
    switch (body_) {
    case Body::unframed:
        pour(client, head + "\r\n", std::string(64 * 1024, 'x'));
        break;
    case Body::chunked:
        // The chunk's size line is hex: 0x10000 is 65536, the 64 KiB of x that follow. With its
        // closing CRLF, each repetition of the unit is one complete chunk, so the stream stays
        // validly framed however long it runs.
        pour(client, head + "Transfer-Encoding: chunked\r\n\r\n", "10000\r\n" + std::string(64 * 1024, 'x') + "\r\n");
        break;
    case Body::trickle:
        trickle(client, head + "\r\n");
        break;
    }
    ::close(client);
    ended_ = true;
}

void EndlessServer::pour(int client, const std::string& head, const std::string& unit)
{
    // headLeft counts head bytes still to go. After that, offset walks the unit cyclically, so a
    // partial send resumes mid-unit. For example, 65000 plus a 1000-byte send gives 66000 % 65536
    // = 464.
    std::size_t offset = 0;
    std::size_t headLeft = head.size();
    while (waitFor(client, POLLOUT)) {
        const char* data = headLeft > 0 ? head.data() + (head.size() - headLeft) : unit.data() + offset;
        const std::size_t size = headLeft > 0 ? headLeft : unit.size() - offset;
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
        // test. MSG_DONTWAIT turns a full buffer into EAGAIN, which goes back to polling.
        const ssize_t sent = ::send(client, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                continue;
            }
            // Any other send error is taken as the client having closed.
            closedByClient_ = true;
            return;
        }
        if (headLeft > 0) {
            headLeft -= static_cast<std::size_t>(sent);
        } else {
            // Only body bytes are counted, never the head.
            bytesSent_ += static_cast<std::uint64_t>(sent);
            offset = (offset + static_cast<std::size_t>(sent)) % unit.size();
        }
    }
}

void EndlessServer::trickle(int client, const std::string& head)
{
    // The head goes out in one blocking send; a short or failed send counts as the client closing.
    if (::send(client, head.data(), head.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(head.size())) {
        closedByClient_ = true;
        return;
    }
    // next advances in fixed steps, so after a late tick the sends that are due go out without
    // waiting instead of the schedule drifting.
    auto next = std::chrono::steady_clock::now();
    while (!stopping_) {
        // The client only ever closes: anything readable is its end of the connection.
        if (waitFor(client, POLLIN, next)) {
            char byte = 0;
            // Zero is an orderly close and a negative result is an error, and either one ends the
            // body. A byte the client did send is dropped, and the wait resumes.
            if (::recv(client, &byte, 1, MSG_DONTWAIT) <= 0) {
                closedByClient_ = true;
                return;
            }
            continue;
        }
        // waitFor also returns false once stopping_ is set, and the loop test then ends it. Before
        // next, no byte is due.
        if (stopping_ || std::chrono::steady_clock::now() < next) {
            continue;
        }
        if (::send(client, "x", 1, MSG_NOSIGNAL) != 1) {
            closedByClient_ = true;
            return;
        }
        ++bytesSent_;
        next += trickleInterval;
    }
}

} // namespace qf::test
