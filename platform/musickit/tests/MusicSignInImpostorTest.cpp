#include "platform/musickit/HttpRequestReader.h"
#include "platform/musickit/MusicSignInServer.h"
#include "platform/musickit/tests/HeadlessBrowser.h"
#include "platform/musickit/tests/LoopbackServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace qf {
namespace {

using namespace std::chrono_literals;

// Another local user who has read the sign-in address from the browser's command line: once the
// app's server lets the port go, it listens there and answers whatever the page sends.
class Impostor {
public:
    struct Received {
        QByteArray target;
        QByteArray body;
    };

    explicit Impostor(quint16 port)
    {
        listening = server.listen(QHostAddress::LocalHost, port);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                auto reader = std::make_shared<HttpRequestReader>(MusicSignInServer::limits);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, reader] {
                    if (reader->feed(socket->readAll()) != HttpRequestReader::State::complete) {
                        return;
                    }
                    received.push_back({reader->request().target, reader->request().body});
                    // A proof it cannot make, and a welcome for anything else.
                    const bool proof = reader->request().target.endsWith("/proof");
                    const QByteArray body = proof ? R"({"proof": "forged"})" : "";
                    socket->write(QByteArray(proof ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 204 No Content\r\n") +
                                  "Content-Type: application/json\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
    }

    bool listening = false;
    std::vector<Received> received;

private:
    QTcpServer server;
};

// MusicKit stand-in whose authorize() answers only once the test lets it, so that the test can
// change who listens on the port while the user is signing in.
class HeldMusicKit {
public:
    HeldMusicKit()
    {
        const std::string release = "http://127.0.0.1:" + std::to_string(scripts.port()) + "/release";
        scripts.server().Get("/musickit.js", [release](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"js("use strict";
window.MusicKit = {
  configure: async function () {
    setTimeout(function () { document.getElementById("signin").click(); }, 0);
    return {};
  },
  getInstance: function () {
    return {
      authorize: async function () {
        await fetch(")js" + release + R"js(", { mode: "no-cors", cache: "no-store" });
        return "user-token-of-the-victim";
      },
    };
  },
};
document.dispatchEvent(new Event("musickitloaded"));
)js",
                                 "text/javascript; charset=utf-8");
        });
        scripts.server().Get("/release", [this](const httplib::Request&, httplib::Response& response) {
            authorizing = true;
            released.wait_for(60s);
            response.set_content("", "text/plain; charset=utf-8");
        });
    }

    ~HeldMusicKit() { release(); }

    QUrl scriptUrl() const { return QUrl(scripts.baseURL().toString() + "/musickit.js"); }
    void release()
    {
        if (!releasedOnce.exchange(true)) {
            gate.set_value();
        }
    }

    std::atomic<bool> authorizing{false};

private:
    std::promise<void> gate;
    std::shared_future<void> released{gate.get_future().share()};
    std::atomic<bool> releasedOnce{false};
    test::LoopbackServer scripts;
};

template <typename Condition> bool processEventsUntil(Condition condition, std::chrono::milliseconds patience)
{
    const QDeadlineTimer deadline(patience);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return condition();
}

enum class PortFreedBy { appGoingAway, timeLimit };

// The page is open and the user is signing in with Apple when the app's server lets the port go;
// the impostor takes it. Returns what the page sent the impostor; none when the browser was too
// slow to show the page before the time limit.
std::optional<std::vector<Impostor::Received>> signInWhileAnImpostorTakesThePort(PortFreedBy freedBy)
{
    QTemporaryDir profile;
    test::HeadlessBrowser browser(profile.path());
    HeldMusicKit musicKit;
    // The time limit leaves the page a few seconds of its own once served.
    const auto timeLimit = freedBy == PortFreedBy::timeLimit ? 12s : 10min;
    auto server = std::make_unique<MusicSignInServer>(
        MusicSignInServer::Page{QStringLiteral("dev"), musicKit.scriptUrl(), QStringLiteral("1.0")});
    QSignalSpy finished(server.get(), &MusicSignInServer::finished);
    EXPECT_TRUE(server->listen(timeLimit));
    const auto port = static_cast<quint16>(server->pageUrl().port());
    EXPECT_TRUE(browser.open(server->pageUrl()));
    EXPECT_TRUE(processEventsUntil([&] { return musicKit.authorizing.load() || !finished.isEmpty(); }, 60s))
        << browser.output().constData();
    if (!musicKit.authorizing) {
        return std::nullopt;
    }
    if (freedBy == PortFreedBy::appGoingAway) {
        server.reset();
    } else {
        EXPECT_TRUE(processEventsUntil([&] { return !finished.isEmpty(); }, 60s));
    }
    Impostor impostor(port);
    EXPECT_TRUE(impostor.listening);
    musicKit.release();
    // With the app gone the page sends its proof, which a busy machine may be slow to show; past
    // the time limit it sends nothing, which a few seconds show. A while longer shows nothing more.
    processEventsUntil([&] { return !impostor.received.empty(); }, freedBy == PortFreedBy::appGoingAway ? 60s : 5s);
    processEventsUntil([] { return false; }, 1s);
    return impostor.received;
}

bool sentTheToken(const std::vector<Impostor::Received>& received)
{
    for (const Impostor::Received& request : received) {
        if (request.target.endsWith("/token") || request.body.contains("user-token-of-the-victim")) {
            return true;
        }
    }
    return false;
}

TEST(MusicSignInImpostorTest, ThePageGivesNoTokenToAServerThatCannotProveItServedThePage)
{
    if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty()) {
        GTEST_SKIP() << "no chromium";
    }
    const auto received = signInWhileAnImpostorTakesThePort(PortFreedBy::appGoingAway);
    ASSERT_TRUE(received);
    EXPECT_FALSE(sentTheToken(*received));
    ASSERT_EQ(received->size(), 1u);
    EXPECT_TRUE(received->at(0).target.endsWith("/proof"));
    EXPECT_FALSE(received->at(0).body.contains("pageSecret"));
}

TEST(MusicSignInImpostorTest, ThePageSendsNothingOnceItsTimeIsUp)
{
    if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty()) {
        GTEST_SKIP() << "no chromium";
    }
    const auto received = signInWhileAnImpostorTakesThePort(PortFreedBy::timeLimit);
    if (!received) {
        GTEST_SKIP() << "the browser showed the page only after the time limit";
    }
    EXPECT_FALSE(sentTheToken(*received));
    EXPECT_TRUE(received->empty());
}

} // namespace
} // namespace qf
