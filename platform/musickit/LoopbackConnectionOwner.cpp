#include "platform/musickit/LoopbackConnectionOwner.h"

#include <array>
#include <cstring>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qf {

namespace {

struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

struct Request {
    nlmsghdr header;
    inet_diag_req_v2 body;
};

// The address as the kernel's request holds it, in network order; false for an address of the
// other family.
bool put(const QHostAddress& address, bool v4, __be32 (&into)[4])
{
    if (v4) {
        bool isV4 = false;
        const quint32 value = address.toIPv4Address(&isV4);
        into[0] = htonl(value);
        return isV4;
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol) {
        return false;
    }
    const Q_IPV6ADDR value = address.toIPv6Address();
    std::memcpy(into, value.c, sizeof(value.c));
    return true;
}

} // namespace

std::optional<uid_t> LoopbackConnectionOwner::ownerOf(const Endpoint& client, const Endpoint& server)
{
    Request request{};
    bool clientV4 = false;
    client.address.toIPv4Address(&clientV4);
    const bool v4 = clientV4;
    if (!put(client.address, v4, request.body.id.idiag_src) || !put(server.address, v4, request.body.id.idiag_dst)) {
        return std::nullopt;
    }
    request.header.nlmsg_len = sizeof(request);
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // A request without NLM_F_DUMP asks for the one socket its id names, not a list.
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.header.nlmsg_seq = 1;
    request.body.sdiag_family = v4 ? AF_INET : AF_INET6;
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = ~0U;
    request.body.id.idiag_sport = htons(client.port);
    request.body.id.idiag_dport = htons(server.port);
    request.body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    const Descriptor diag{::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)};
    const auto limit = std::chrono::duration_cast<std::chrono::microseconds>(answerTimeLimit);
    const timeval patience{0, static_cast<suseconds_t>(limit.count())};
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (diag.fd < 0 || ::setsockopt(diag.fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience)) != 0 ||
        ::sendto(diag.fd, &request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof(kernel)) !=
            static_cast<ssize_t>(sizeof(request))) {
        return std::nullopt;
    }
    std::array<char, 8192> answer{};
    const ssize_t received = ::recv(diag.fd, answer.data(), answer.size(), 0);
    if (received <= 0) {
        return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(received);
    std::size_t offset = 0;
    while (offset + sizeof(nlmsghdr) <= size) {
        nlmsghdr header{};
        std::memcpy(&header, answer.data() + offset, sizeof(header));
        if (header.nlmsg_len < sizeof(nlmsghdr) || offset + header.nlmsg_len > size) {
            break;
        }
        if (header.nlmsg_type == SOCK_DIAG_BY_FAMILY && header.nlmsg_seq == request.header.nlmsg_seq &&
            header.nlmsg_len >= NLMSG_ALIGN(sizeof(nlmsghdr)) + sizeof(inet_diag_msg)) {
            inet_diag_msg socket{};
            std::memcpy(&socket, answer.data() + offset + NLMSG_ALIGN(sizeof(nlmsghdr)), sizeof(socket));
            // A socket no process holds (closing, or waiting out its last packets) has no owner to
            // speak of: the kernel reports such a one as root's.
            if (socket.idiag_inode == 0 || socket.id.idiag_sport != request.body.id.idiag_sport ||
                socket.id.idiag_dport != request.body.id.idiag_dport) {
                return std::nullopt;
            }
            return socket.idiag_uid;
        }
        offset += NLMSG_ALIGN(header.nlmsg_len);
    }
    // The kernel's error (no such socket) or nothing that answers the request.
    return std::nullopt;
}

} // namespace qf
