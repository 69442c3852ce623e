#include "platform/musickit/LoopbackConnectionOwner.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

namespace qf {
namespace {

using Endpoint = LoopbackConnectionOwner::Endpoint;

Endpoint at(const char* address, quint16 port)
{
    return {QHostAddress(QString::fromLatin1(address)), port};
}

// As this machine's kernel writes them (little-endian words): the server listens on 127.0.0.1:8080
// (1F90); clients connect from ports 40000 (9C40) and up.
constexpr const char* tables =
    R"(  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode
   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 100 1 0000000000000000 100 0 0 10 0
   1: 0200007F:9C40 0100007F:1F90 01 00000000:00000000 00:00000000 00000000     7        0 101 1 0000000000000000 20 4 30 10 -1
   2: 0100007F:9C40 0100007F:1F90 01 00000000:00000000 00:00000000 00000000 65534        0 102 1 0000000000000000 20 4 30 10 -1
   3: 0100007F:1F90 0100007F:9C40 01 00000000:00000000 00:00000000 00000000     0        0 103 1 0000000000000000 20 4 30 10 -1
   4: zz00007F:9C43 0100007F:1F90 01 00000000:00000000 00:00000000 00000000    99        0 104 1 0000000000000000 20 4 30 10 -1
   5: 0100007F:9C44
  sl  local_address                         remote_address                        st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode
   0: 00000000000000000000000001000000:9C41 00000000000000000000000001000000:1F90 01 00000000:00000000 00:00000000 00000000  1000        0 201 1 0000000000000000 20 4 30 10 -1
   1: 0000000000000000FFFF00000100007F:9C42 0000000000000000FFFF00000100007F:1F90 01 00000000:00000000 00:00000000 00000000  1001        0 202 1 0000000000000000 20 4 30 10 -1
)";

TEST(LoopbackConnectionOwnerTest, FindsTheOwnerOfTheClientEndInBothTables)
{
    const std::vector<LoopbackConnectionOwner::Socket> sockets = LoopbackConnectionOwner::parse(tables);
    EXPECT_EQ(sockets.size(), 6u) << "the headers and the broken lines are left out";
    struct Case {
        const char* what;
        Endpoint client;
        Endpoint server;
        std::optional<uid_t> owner;
    };
    const Case cases[] = {
        {"IPv4 client end", at("127.0.0.1", 40000), at("127.0.0.1", 8080), 65534},
        {"same port, another address", at("127.0.0.2", 40000), at("127.0.0.1", 8080), 7},
        {"the server's end, seen from the other side", at("127.0.0.1", 8080), at("127.0.0.1", 40000), 0},
        {"IPv6 loopback", at("::1", 40001), at("::1", 8080), 1000},
        {"IPv4 client of an IPv6 socket", at("127.0.0.1", 40002), at("127.0.0.1", 8080), 1001},
        {"the mapped form asked for", at("::ffff:127.0.0.1", 40002), at("::ffff:127.0.0.1", 8080), 1001},
        {"IPv6 loopback is not IPv4 loopback", at("127.0.0.1", 40001), at("127.0.0.1", 8080), std::nullopt},
        {"another server", at("127.0.0.1", 40000), at("127.0.0.1", 8081), std::nullopt},
        {"no such client", at("127.0.0.1", 40005), at("127.0.0.1", 8080), std::nullopt},
        {"a line that is not one", at("127.0.0.1", 40004), at("127.0.0.1", 8080), std::nullopt},
    };
    for (const Case& lookup : cases) {
        EXPECT_EQ(LoopbackConnectionOwner::ownerOf(sockets, lookup.client, lookup.server), lookup.owner) << lookup.what;
    }
    EXPECT_TRUE(LoopbackConnectionOwner::parse("").empty());
}

// The kernel's own tables name this process as the owner of a connection it opens.
TEST(LoopbackConnectionOwnerTest, ReadsTheOwnerOfALiveConnection)
{
    const QByteArray live = LoopbackConnectionOwner::readTables();
    if (live.isEmpty()) {
        GTEST_SKIP() << "this system does not list its sockets' owners";
    }
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QEventLoop loop;
    QObject::connect(&server, &QTcpServer::newConnection, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    QTcpSocket* accepted = server.nextPendingConnection();
    ASSERT_NE(accepted, nullptr);
    const std::vector<LoopbackConnectionOwner::Socket> sockets =
        LoopbackConnectionOwner::parse(LoopbackConnectionOwner::readTables());
    EXPECT_EQ(LoopbackConnectionOwner::ownerOf(sockets, {accepted->peerAddress(), accepted->peerPort()},
                                               {accepted->localAddress(), accepted->localPort()}),
              ::getuid());
    EXPECT_EQ(LoopbackConnectionOwner::ownerOf(sockets, {accepted->localAddress(), accepted->localPort()},
                                               {accepted->peerAddress(), accepted->peerPort()}),
              ::getuid());
}

} // namespace
} // namespace qf
