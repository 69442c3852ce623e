#pragma once

#include <QHostAddress>

#include <chrono>
#include <optional>

#include <sys/types.h>

namespace qf {

// Who owns the client end of a TCP connection on this machine, asked of the kernel's socket
// diagnostics (netlink sock_diag) by the connection's addresses and ports: one answer from the
// kernel's own lookup of that one socket, however many sockets the machine has.
struct LoopbackConnectionOwner {
    struct Endpoint {
        QHostAddress address;
        quint16 port = 0;
    };

    // The longest the kernel's answer is waited for.
    static constexpr std::chrono::milliseconds answerTimeLimit{100};

    // The uid of the socket from client to server, while a process still holds it open; none when
    // there is no such socket (a client that has closed or reset it, a connection that never was)
    // or the system gives no answer in time. An IPv4 address matches its IPv4-mapped IPv6 form.
    static std::optional<uid_t> ownerOf(const Endpoint& client, const Endpoint& server);
};

} // namespace qf
