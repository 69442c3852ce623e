#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>

#include <optional>
#include <vector>

#include <sys/types.h>

namespace qf {

// Who owns the client end of a connection on the loopback. Linux lists every TCP socket with its
// owner's uid in /proc/net/tcp and /proc/net/tcp6; the client end of a connection a server
// accepted is the socket whose local end is the server's peer and whose remote end is the server.
struct LoopbackConnectionOwner {
    struct Endpoint {
        QHostAddress address;
        quint16 port = 0;
    };

    struct Socket {
        Endpoint local;
        Endpoint remote;
        uid_t owner = 0;
    };

    // Both tables as read now; empty where they cannot be read (not Linux).
    static QByteArray readTables();
    // The sockets the tables' lines name, in their order; lines of another shape are left out.
    static std::vector<Socket> parse(QByteArrayView tables);
    // The owner of the socket from client to server; none when no socket is it. An IPv4 address
    // matches its IPv4-mapped IPv6 form.
    static std::optional<uid_t> ownerOf(const std::vector<Socket>& sockets, const Endpoint& client,
                                        const Endpoint& server);
};

} // namespace qf
