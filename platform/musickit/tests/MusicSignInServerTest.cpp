#include "platform/musickit/MusicSignInServer.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace qf {
namespace {

using namespace std::chrono_literals;

// Far longer than any exchange on the loopback needs; only a broken server reaches it.
constexpr auto patience = 20s;

// A client connection that sends raw bytes and reads what the server answers before it closes.
class RawConnection {
public:
    explicit RawConnection(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        wait(&QTcpSocket::connected);
    }

    QByteArray send(const QByteArray& bytes)
    {
        QByteArray answer;
        QObject reading;
        QObject::connect(&socket, &QTcpSocket::readyRead, &reading, [&] { answer += socket.readAll(); });
        socket.write(bytes);
        if (socket.state() == QAbstractSocket::ConnectedState) {
            wait(&QTcpSocket::disconnected);
        }
        answer += socket.readAll();
        return answer;
    }

    // Sends without waiting for an answer.
    void write(const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.flush();
    }

    bool isConnected() const { return socket.state() == QAbstractSocket::ConnectedState; }

private:
    template <typename Signal> void wait(Signal signal)
    {
        QEventLoop loop;
        QObject::connect(&socket, signal, &loop, &QEventLoop::quit);
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        QTimer::singleShot(patience, &loop, &QEventLoop::quit);
        loop.exec();
    }

    QTcpSocket socket;
};

int statusOf(const QByteArray& answer)
{
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
}

bool waitFor(QSignalSpy& spy)
{
    return !spy.isEmpty() || spy.wait(static_cast<int>(std::chrono::milliseconds(patience).count()));
}

class MusicSignInServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen(10min)); }

    QByteArray post(const QByteArray& resource, const QByteArray& body, const QByteArray& origin)
    {
        return RawConnection(port()).send(postBytes(resource, body, origin));
    }

    QByteArray postBytes(const QByteArray& resource, const QByteArray& body, const QByteArray& origin) const
    {
        QByteArray bytes = "POST /" + secret() + "/" + resource + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (!origin.isEmpty()) {
            bytes += "Origin: " + origin + "\r\n";
        }
        return bytes + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\n\r\n" + body;
    }

    quint16 port() const { return static_cast<quint16>(server.pageUrl().port()); }
    QByteArray secret() const { return server.pageUrl().path().section('/', 1, 1).toLatin1(); }
    QByteArray ownOrigin() const { return server.origin().toLatin1(); }

    MusicSignInServer server{{QStringLiteral("dev\"<token>"),
                              QUrl(QStringLiteral("https://js-cdn.music.apple.com/musickit/v3/musickit.js")),
                              QStringLiteral("1.0")}};
    QSignalSpy finished{&server, &MusicSignInServer::finished};
};

TEST_F(MusicSignInServerTest, ServesThePageUnderItsSecretOnTheLoopbackOnly)
{
    EXPECT_EQ(server.pageUrl().host(), "127.0.0.1");
    EXPECT_GE(secret().size(), 40);
    const QByteArray page = RawConnection(port()).send("GET /" + secret() + "/ HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(statusOf(page), 200);
    EXPECT_TRUE(page.contains("\r\nCache-Control: no-store\r\n"));
    EXPECT_TRUE(page.contains("\r\nContent-Security-Policy: default-src 'none'; script-src 'self' "
                              "https://js-cdn.music.apple.com;"));
    EXPECT_TRUE(
        page.contains(R"(<script id="musickit" src="https://js-cdn.music.apple.com/musickit/v3/musickit.js">)"));
    EXPECT_TRUE(page.contains(R"(content="dev&quot;&lt;token&gt;")"));
    const QByteArray script = RawConnection(port()).send("GET /" + secret() + "/signin.js HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(statusOf(script), 200);
    EXPECT_TRUE(script.contains("MusicKit.configure"));
    EXPECT_EQ(statusOf(RawConnection(port()).send("GET /wrong-secret/ HTTP/1.1\r\n\r\n")), 404);
}

TEST_F(MusicSignInServerTest, RefusesPostsThatAreNotThePagesOwnAnswer)
{
    const QByteArray token = R"({"musicUserToken": "user-token"})";
    struct Case {
        const char* what;
        QByteArray answer;
        int status;
    };
    const Case cases[] = {
        {"wrong secret",
         RawConnection(port()).send("POST /" + QByteArray(secret().size(), 'A') +
                                    "/token HTTP/1.1\r\nOrigin: " + ownOrigin() +
                                    "\r\nContent-Length: " + QByteArray::number(token.size()) + "\r\n\r\n" + token),
         404},
        {"foreign origin", post("token", token, "http://evil.example"), 403},
        {"another port", post("token", token, "http://127.0.0.1:1"), 403},
        {"no origin", post("token", token, {}), 403},
        {"opaque origin", post("token", token, "null"), 403},
        {"GET on the token path", RawConnection(port()).send("GET /" + secret() + "/token HTTP/1.1\r\n\r\n"), 405},
        {"oversized body",
         RawConnection(port()).send("POST /" + secret() + "/token HTTP/1.1\r\nOrigin: " + ownOrigin() +
                                    "\r\nContent-Length: 16385\r\n\r\n"),
         413},
        {"no token", post("token", "{}", ownOrigin()), 400},
        {"token not fit for a header", post("token", R"({"musicUserToken": "a b"})", ownOrigin()), 400},
        {"cancel from elsewhere", post("cancel", "{}", "http://evil.example"), 403},
    };
    for (const Case& refused : cases) {
        EXPECT_EQ(statusOf(refused.answer), refused.status) << refused.what;
    }
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(server.isListening());
}

TEST_F(MusicSignInServerTest, TakesOneTokenThenStopsAndRefusesASecondPost)
{
    RawConnection waiting(port());
    EXPECT_EQ(statusOf(post("token", R"({"musicUserToken": "user-token"})", ownOrigin())), 204);
    ASSERT_TRUE(waitFor(finished));
    EXPECT_EQ(finished.takeFirst().at(0).toString(), "user-token");
    EXPECT_FALSE(server.isListening());

    ASSERT_TRUE(waiting.isConnected());
    EXPECT_EQ(statusOf(waiting.send(postBytes("token", R"({"musicUserToken": "other"})", ownOrigin()))), 410);
    EXPECT_TRUE(finished.isEmpty());
}

TEST_F(MusicSignInServerTest, TheUserGivingUpEndsItWithoutAToken)
{
    EXPECT_EQ(statusOf(post("cancel", "{}", ownOrigin())), 204);
    ASSERT_TRUE(waitFor(finished));
    EXPECT_EQ(finished.takeFirst().at(0).toString(), "");
    EXPECT_FALSE(server.isListening());
}

TEST(MusicSignInServerLifetimeTest, GoesAwayWithConnectionsStillOpen)
{
    auto server = std::make_unique<MusicSignInServer>(
        MusicSignInServer::Page{QStringLiteral("dev"), QUrl(QStringLiteral("https://example.com/m.js")), {}});
    ASSERT_TRUE(server->listen(10min));
    RawConnection idle(static_cast<quint16>(server->pageUrl().port()));
    RawConnection started(static_cast<quint16>(server->pageUrl().port()));
    started.write("GET / HTTP/1.1\r\n");
    // Connections are taken in order: once a later one is answered, the first two are held.
    EXPECT_EQ(statusOf(RawConnection(static_cast<quint16>(server->pageUrl().port())).send("GET / HTTP/1.1\r\n\r\n")),
              404);
    server.reset();
    EXPECT_EQ(idle.send({}), QByteArray());
}

TEST(MusicSignInServerTimeTest, TheTimeLimitEndsItWithoutAToken)
{
    MusicSignInServer server({QStringLiteral("dev"), QUrl(QStringLiteral("https://example.com/m.js")), {}});
    QSignalSpy finished(&server, &MusicSignInServer::finished);
    ASSERT_TRUE(server.listen(50ms));
    ASSERT_TRUE(waitFor(finished));
    EXPECT_EQ(finished.takeFirst().at(0).toString(), "");
    EXPECT_FALSE(server.isListening());
}

} // namespace
} // namespace qf
