#include "platform/musickit/LoopbackConnectionOwner.h"

#include "platform/musickit/tests/AnotherUser.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

namespace qf {
namespace {

using Endpoint = LoopbackConnectionOwner::Endpoint;

// A connection on the loopback, as the server accepted it.
struct Connection {
    Connection()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QEventLoop loop;
        QObject::connect(&server, &QTcpServer::newConnection, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        accepted.reset(server.nextPendingConnection());
        EXPECT_NE(accepted, nullptr);
    }
    Endpoint peer() const { return {accepted->peerAddress(), accepted->peerPort()}; }
    Endpoint local() const { return {accepted->localAddress(), accepted->localPort()}; }

    QTcpServer server;
    QTcpSocket client;
    std::unique_ptr<QTcpSocket> accepted;
};

// The kernel names this process's user as the owner of both ends of a connection it holds; a
// client end it no longer holds, or one that never was, has no owner.
TEST(LoopbackConnectionOwnerTest, NamesTheUserWhoHoldsTheSocketAndNobodyElse)
{
    Connection connection;
    ASSERT_TRUE(connection.accepted);
    EXPECT_EQ(LoopbackConnectionOwner::ownerOf(connection.peer(), connection.local()), ::getuid());
    EXPECT_EQ(LoopbackConnectionOwner::ownerOf(connection.local(), connection.peer()), ::getuid());
    // The same addresses in their IPv4-mapped IPv6 form.
    const Endpoint mappedPeer{QHostAddress(QStringLiteral("::ffff:127.0.0.1")), connection.peer().port};
    const Endpoint mappedLocal{QHostAddress(QStringLiteral("::ffff:127.0.0.1")), connection.local().port};
    EXPECT_EQ(LoopbackConnectionOwner::ownerOf(mappedPeer, mappedLocal), ::getuid());

    const Endpoint elsewhere{connection.peer().address, static_cast<quint16>(connection.peer().port ^ 1)};
    EXPECT_EQ(LoopbackConnectionOwner::ownerOf(elsewhere, connection.local()), std::nullopt);
    EXPECT_EQ(LoopbackConnectionOwner::ownerOf({QHostAddress(QStringLiteral("::1")), connection.peer().port},
                                               connection.local()),
              std::nullopt);

    // Reset: its row is gone. Closed: the kernel keeps it a while, held by no process.
    for (const bool reset : {true, false}) {
        Connection ended;
        ASSERT_TRUE(ended.accepted);
        if (reset) {
            ended.client.abort();
        } else {
            ended.client.disconnectFromHost();
            ended.client.close();
        }
        EXPECT_EQ(LoopbackConnectionOwner::ownerOf(ended.peer(), ended.local()), std::nullopt)
            << (reset ? "reset" : "closed");
    }
}

// Asked for a connection that is not there, the kernel answers with a socket listening on the
// client's port, if there is one: that listener is no client of the server.
TEST(LoopbackConnectionOwnerTest, AListenerOnTheClientsPortIsNoClient)
{
    Connection connection;
    ASSERT_TRUE(connection.accepted);
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    EXPECT_EQ(LoopbackConnectionOwner::ownerOf({QHostAddress::LocalHost, listener.serverPort()}, connection.local()),
              std::nullopt);
}

} // namespace
} // namespace qf
