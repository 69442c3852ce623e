#include "platform/musickit/MusicSignInServer.h"

#include "platform/musickit/MusicSignInPage.h"
#include "platform/musickit/tests/AnotherUser.h"
#include "tests/support/WaitUntil.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <vector>

#include <sys/socket.h>

namespace qf {
namespace {

using namespace std::chrono_literals;

// Far longer than any exchange on the loopback needs; only a broken server reaches it.
constexpr auto patience = 60s;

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

    // Whether the server has closed or reset the connection by now, asked of the system at once.
    bool cutOff()
    {
        char next = 0;
        const qintptr descriptor = socket.socketDescriptor();
        return descriptor < 0 || ::recv(static_cast<int>(descriptor), &next, 1, MSG_PEEK | MSG_DONTWAIT) >= 0 ||
               (errno != EAGAIN && errno != EWOULDBLOCK);
    }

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

// The secret with one character changed, well before its end: a comparison that looked at fewer
// characters than all would take it.
QByteArray withOneCharacterChanged(QByteArray secret, qsizetype index)
{
    secret[index] = secret[index] == 'A' ? 'B' : 'A';
    return secret;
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
        return postBytesTo(secret(), resource, body, origin);
    }

    static QByteArray postBytesTo(const QByteArray& secret, const QByteArray& resource, const QByteArray& body,
                                  const QByteArray& origin)
    {
        QByteArray bytes = "POST /" + secret + "/" + resource + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (!origin.isEmpty()) {
            bytes += "Origin: " + origin + "\r\n";
        }
        return bytes + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\n\r\n" + body;
    }

    QByteArray getPage() { return RawConnection(port()).send("GET /" + secret() + "/ HTTP/1.1\r\nHost: x\r\n\r\n"); }

    // Opens the page as the browser does and keeps the secret it carries.
    void openPage()
    {
        const QByteArray page = getPage();
        ASSERT_EQ(statusOf(page), 200);
        const QRegularExpressionMatch match =
            QRegularExpression(R"re(<meta name="quillfern-page-secret" content="([A-Za-z0-9_-]+)">)re")
                .match(QString::fromLatin1(page));
        ASSERT_TRUE(match.hasMatch());
        pageSecret = match.captured(1).toLatin1();
    }

    QByteArray answer(const QByteArray& token) const
    {
        return QJsonDocument(QJsonObject{{"musicUserToken", QString::fromLatin1(token)},
                                         {"pageSecret", QString::fromLatin1(pageSecret)}})
            .toJson(QJsonDocument::Compact);
    }

    QByteArray cancel() const
    {
        return QJsonDocument(QJsonObject{{"pageSecret", QString::fromLatin1(pageSecret)}})
            .toJson(QJsonDocument::Compact);
    }

    quint16 port() const { return static_cast<quint16>(server.pageUrl().port()); }
    QByteArray secret() const { return server.pageUrl().path().section('/', 1, 1).toLatin1(); }
    QByteArray ownOrigin() const { return server.origin().toLatin1(); }

    MusicSignInServer server{{QStringLiteral("dev\"<token>"),
                              QUrl(QStringLiteral("https://js-cdn.music.apple.com/musickit/v3/musickit.js")),
                              QStringLiteral("1.0")}};
    QSignalSpy finished{&server, &MusicSignInServer::finished};
    QByteArray pageSecret;
};

TEST_F(MusicSignInServerTest, ServesThePageUnderItsSecretOnTheLoopbackOnly)
{
    EXPECT_EQ(server.pageUrl().host(), "127.0.0.1");
    EXPECT_GE(secret().size(), 40);
    const QByteArray page = getPage();
    EXPECT_EQ(statusOf(page), 200);
    EXPECT_TRUE(page.contains("\r\nCache-Control: no-store\r\n"));
    EXPECT_TRUE(page.contains("\r\nContent-Security-Policy: default-src 'none'; script-src 'self' "
                              "https://js-cdn.music.apple.com;"));
    EXPECT_TRUE(
        page.contains(R"(<script id="musickit" src="https://js-cdn.music.apple.com/musickit/v3/musickit.js">)"));
    EXPECT_TRUE(page.contains(R"(content="dev&quot;&lt;token&gt;")"));
    EXPECT_TRUE(page.contains(R"(<meta name="quillfern-page-secret" content=")"));
    EXPECT_FALSE(page.contains(secret()));
    const QByteArray script = RawConnection(port()).send("GET /" + secret() + "/signin.js HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(statusOf(script), 200);
    EXPECT_TRUE(script.contains("MusicKit.configure"));
    EXPECT_EQ(statusOf(RawConnection(port()).send("GET /wrong-secret/ HTTP/1.1\r\n\r\n")), 404);
}

TEST_F(MusicSignInServerTest, RefusesPostsThatAreNotThePagesOwnAnswer)
{
    openPage();
    const QByteArray token = answer("user-token");
    struct Case {
        const char* what;
        QByteArray answer;
        int status;
    };
    const Case cases[] = {
        {"address secret changed in the middle",
         RawConnection(port()).send(
             postBytesTo(withOneCharacterChanged(secret(), secret().size() / 2), "token", token, ownOrigin())),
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
        {"no token", post("token", cancel(), ownOrigin()), 400},
        {"token not fit for a header", post("token", answer("a b"), ownOrigin()), 400},
        {"cancel from elsewhere", post("cancel", cancel(), "http://evil.example"), 403},
        // Another local user read the address from the browser's command line; a client outside a
        // browser sends whatever Origin it likes.
        {"forged cancel", post("cancel", "{}", ownOrigin()), 403},
        {"injected token", post("token", R"({"musicUserToken": "attackers-token"})", ownOrigin()), 403},
        {"page secret changed early",
         post("token",
              QJsonDocument(QJsonObject{{"musicUserToken", "attackers-token"},
                                        {"pageSecret", QString::fromLatin1(withOneCharacterChanged(pageSecret, 3))}})
                  .toJson(QJsonDocument::Compact),
              ownOrigin()),
         403},
    };
    for (const Case& refused : cases) {
        EXPECT_EQ(statusOf(refused.answer), refused.status) << refused.what;
    }
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(server.isListening());
}

TEST_F(MusicSignInServerTest, TakesOneTokenThenStopsAndRefusesASecondPost)
{
    openPage();
    RawConnection waiting(port());
    EXPECT_EQ(statusOf(post("token", answer("user-token"), ownOrigin())), 204);
    ASSERT_TRUE(waitFor(finished));
    EXPECT_EQ(finished.takeFirst().at(0).toString(), "user-token");
    EXPECT_FALSE(server.isListening());

    ASSERT_TRUE(waiting.isConnected());
    EXPECT_EQ(statusOf(waiting.send(postBytes("token", answer("other"), ownOrigin()))), 410);
    EXPECT_TRUE(finished.isEmpty());
}

TEST_F(MusicSignInServerTest, TheUserGivingUpEndsItWithoutAToken)
{
    openPage();
    EXPECT_EQ(statusOf(post("cancel", cancel(), ownOrigin())), 204);
    ASSERT_TRUE(waitFor(finished));
    EXPECT_EQ(finished.takeFirst().at(0).toString(), "");
    EXPECT_FALSE(server.pageOpenedTwice());
    EXPECT_FALSE(server.isListening());
}

TEST_F(MusicSignInServerTest, ASecondRequestForThePageEndsTheSignIn)
{
    openPage();
    const QByteArray second = getPage();
    EXPECT_EQ(statusOf(second), 410);
    EXPECT_FALSE(second.contains("quillfern-page-secret"));
    ASSERT_TRUE(waitFor(finished));
    EXPECT_EQ(finished.takeFirst().at(0).toString(), "");
    EXPECT_TRUE(server.pageOpenedTwice());
    EXPECT_FALSE(server.isListening());
}

TEST_F(MusicSignInServerTest, ProvesItKnowsThePageSecretByAnsweringAChallenge)
{
    openPage();
    const QByteArray challenge = "a-fresh-challenge-of-the-page";
    const QByteArray answered = post("proof", R"({"challenge": ")" + challenge + R"("})", ownOrigin());
    ASSERT_EQ(statusOf(answered), 200);
    const QByteArray expected = QMessageAuthenticationCode::hash(QByteArray(MusicSignInPage::proofPrefix) + challenge,
                                                                 pageSecret, QCryptographicHash::Sha256)
                                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QByteArray body = answered.mid(answered.indexOf("\r\n\r\n") + 4);
    EXPECT_EQ(QJsonDocument::fromJson(body).object().value("proof").toString().toLatin1(), expected);
    EXPECT_EQ(statusOf(post("proof", R"({"challenge": "short"})", ownOrigin())), 400);
    EXPECT_TRUE(finished.isEmpty());
}

TEST_F(MusicSignInServerTest, IdleConnectionsCannotKeepThePageOut)
{
    // Another local user holds every slot open without sending anything.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int index = 0; index < MusicSignInServer::maximumConnections; ++index) {
        idle.push_back(std::make_unique<RawConnection>(port()));
    }
    EXPECT_EQ(statusOf(getPage()), 200);
}

TEST_F(MusicSignInServerTest, AnIdleConnectionIsDroppedLongBeforeASlowRequest)
{
    RawConnection slow(port());
    slow.write("GET /" + secret() + "/ HTTP/1.1\r\n");
    RawConnection idle(port());
    // Dropped a second after it opened; the slow request has ten.
    EXPECT_EQ(idle.send({}), QByteArray());
    EXPECT_TRUE(slow.isConnected());
}

// A flood of connections that send nothing holds no more than its share of slots, losing the
// oldest first; the request under way keeps its own and completes.
TEST_F(MusicSignInServerTest, AFloodOfSilentConnectionsLosesItsOldestAndSparesARequestUnderWay)
{
    RawConnection started(port());
    started.write("GET /" + secret() + "/ HTTP/1.1\r\n");
    // Answered only once the server has read the request line before it.
    EXPECT_EQ(statusOf(RawConnection(port()).send("GET /elsewhere HTTP/1.1\r\n\r\n")), 404);
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (int index = 0; index < 2 * MusicSignInServer::maximumConnections; ++index) {
        silent.push_back(std::make_unique<RawConnection>(port()));
    }
    EXPECT_EQ(statusOf(RawConnection(port()).send("GET /elsewhere HTTP/1.1\r\n\r\n")), 404);
    const auto held =
        std::count_if(silent.begin(), silent.end(), [](const auto& connection) { return !connection->cutOff(); });
    // The last request took the slot of one more while the server read it.
    EXPECT_LE(held, MusicSignInServer::maximumConnections - 1);
    EXPECT_TRUE(silent.front()->cutOff());
    EXPECT_EQ(statusOf(started.send("Host: x\r\n\r\n")), 200);
}

TEST_F(MusicSignInServerTest, ConnectionsPastTheCapAreRefused)
{
    std::vector<std::unique_ptr<RawConnection>> started;
    for (int index = 0; index < MusicSignInServer::maximumConnections; ++index) {
        started.push_back(std::make_unique<RawConnection>(port()));
        started.back()->write("GET /" + secret() + "/ HTTP/1.1\r\n");
        // Answered only once the server has read the request line before it.
        EXPECT_EQ(statusOf(RawConnection(port()).send("GET /elsewhere HTTP/1.1\r\n\r\n")), 404);
    }
    EXPECT_EQ(statusOf(getPage()), 503);
}

// Another local user who has the address: its connection is cut before the server reads a byte,
// so it neither gets the page nor ends the sign-in, and the user's browser still does.
TEST_F(MusicSignInServerTest, AnotherUsersConnectionIsRefusedUnread)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "acting as another user needs root";
    }
    QSignalSpy refused(&server, &MusicSignInServer::anotherUserRefused);
    const QByteArray request = "GET /" + secret() + "/ HTTP/1.1\r\nHost: x\r\n\r\n";
    EXPECT_EQ(test::answerBytesForNobody(port(), request), 0);
    EXPECT_EQ(test::answerBytesForNobody(port(), request), 0);
    EXPECT_EQ(refused.count(), 1) << "told once";
    EXPECT_TRUE(server.refusedAnotherUser());
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(statusOf(getPage()), 200);
}

// Another user floods the server with requests for the page, some reset or closed at once so that
// no owner is left to find, while the user signs in: each is refused unread (one read would end
// the sign-in as a second request for the page), the sign-in completes, and the main thread goes
// on answering (its longest stall is reported).
TEST_F(MusicSignInServerTest, AnotherUsersFloodLeavesTheSignInCompleting)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "acting as another user needs root";
    }
    QSignalSpy refused(&server, &MusicSignInServer::anotherUserRefused);
    test::FloodAsNobody flood(port(), "GET /" + secret() + "/ HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(flood.started());
    ASSERT_TRUE(waitFor(refused));
    ASSERT_TRUE(test::waitUntil([&] { return flood.connections() >= 20; }, 60000));

    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
    sinceTick.start();
    ticker.start(5);
    const int before = flood.connections();
    openPage();
    EXPECT_EQ(statusOf(post("token", answer("user-token"), ownOrigin())), 204);
    ASSERT_TRUE(waitFor(finished));
    EXPECT_EQ(finished.takeFirst().at(0).toString(), "user-token");
    ticker.stop();
    RecordProperty("longestMainThreadStallMs", std::to_string(longestStall));
    RecordProperty("floodConnectionsDuringSignIn", std::to_string(flood.connections() - before));
    EXPECT_FALSE(server.pageOpenedTwice());
    EXPECT_TRUE(server.refusedAnotherUser());
}

TEST(MusicSignInServerLifetimeTest, GoesAwayWithConnectionsStillOpen)
{
    auto server = std::make_unique<MusicSignInServer>(
        MusicSignInServer::Page{QStringLiteral("dev"), QUrl(QStringLiteral("https://example.com/m.js")), {}});
    ASSERT_TRUE(server->listen(10min));
    RawConnection idle(static_cast<quint16>(server->pageUrl().port()));
    RawConnection started(static_cast<quint16>(server->pageUrl().port()));
    started.write("GET " + server->pageUrl().path().toLatin1() + " HTTP/1.1\r\n");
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
