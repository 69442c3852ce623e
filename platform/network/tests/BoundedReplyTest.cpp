#include "platform/network/BoundedReply.h"

#include "tests/support/EndlessServer.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/WaitUntil.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace qf {
namespace {

using test::EndlessServer;
using test::waitUntil;

enum class Ending { pastTheCap, refusedBySink, ownerGone };

struct EndingCase {
    const char* name;
    Ending ending;
};

class BoundedReplyEnding : public testing::TestWithParam<EndingCase> {};

// However a reply that never ends is given up, the server sees its connection close, and what it
// could send meanwhile stays near the cap: nothing goes on reading the socket.
TEST_P(BoundedReplyEnding, ClosesTheConnectionOfAReplyThatNeverEnds)
{
    constexpr qint64 cap = 1024 * 1024;
    const Ending ending = GetParam().ending;
    EndlessServer server;
    QNetworkAccessManager network;
    int chunks = 0;
    BoundedReply::Sink sink;
    if (ending == Ending::refusedBySink) {
        sink = [&chunks](const QByteArray&) { return ++chunks < 3; };
    }
    auto owner =
        std::make_unique<BoundedReply>(network.get(QNetworkRequest(QUrl(server.url()))),
                                       ending == Ending::pastTheCap ? cap : cap * 1024, std::chrono::minutes(5), sink);
    // As a coroutine that awaits the reply does, the owner lets go of it inside its finished().
    bool finished = false;
    bool tooLarge = false;
    QObject::connect(owner->reply(), &QNetworkReply::finished, [&] {
        if (!owner) {
            return; // the end of its owner aborted it
        }
        finished = true;
        tooLarge = owner->isTooLarge();
        owner.reset();
    });
    if (ending == Ending::ownerGone) {
        ASSERT_TRUE(waitUntil([&] { return server.bytesSent() > 4 * cap; }, 60000));
        owner.reset();
    }
    ASSERT_TRUE(waitUntil([&] { return !owner; }, 60000)) << "the reply did not end";
    const auto refused = std::chrono::steady_clock::now();
    ASSERT_TRUE(server.waitForEnd()) << "the server went on sending";
    const auto closeSeen = std::chrono::duration<double>(std::chrono::steady_clock::now() - refused).count();
    RecordProperty("closeSeenAfterSeconds", std::to_string(closeSeen));
    EXPECT_TRUE(server.closedByClient()) << "the connection stayed open";
    EXPECT_LT(server.bytesSent(), test::EndlessServer::readOnBytes) << "the socket went on being read";
    EXPECT_EQ(finished, ending != Ending::ownerGone);
    EXPECT_EQ(tooLarge, ending == Ending::pastTheCap);
}

INSTANTIATE_TEST_SUITE_P(Endings, BoundedReplyEnding,
                         testing::Values(EndingCase{"pastTheCap", Ending::pastTheCap},
                                         EndingCase{"refusedBySink", Ending::refusedBySink},
                                         EndingCase{"ownerGone", Ending::ownerGone}),
                         [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

struct FastBodyCase {
    const char* name;
    EndlessServer::Body body;
    // A request that carries a body of its own starts on the event loop's next pass, not at once.
    bool sendsABody;
};

class BoundedReplyFastBody : public testing::TestWithParam<FastBodyCase> {};

// A body at full speed, framed in chunks or not, stops being read at the cap: the memory it costs
// and the bytes the server gets out before the close stay within a few times the cap.
TEST_P(BoundedReplyFastBody, IsRefusedAtTheCapWithMemoryBounded)
{
    constexpr qint64 cap = 32 * 1024 * 1024;
    EndlessServer server(GetParam().body);
    QNetworkAccessManager network;
    const test::PeakMemoryRise peak;
    const QNetworkRequest request{QUrl(server.url())};
    QNetworkReply* reply =
        GetParam().sendsABody ? network.sendCustomRequest(request, "POST", QByteArray("{}")) : network.get(request);
    auto owner = std::make_unique<BoundedReply>(reply, cap, std::chrono::minutes(5));
    bool tooLarge = false;
    QObject::connect(owner->reply(), &QNetworkReply::finished, [&] {
        if (owner) {
            tooLarge = owner->isTooLarge();
            owner.reset();
        }
    });
    ASSERT_TRUE(waitUntil([&] { return !owner; }, 60000)) << "the reply did not end";
    ASSERT_TRUE(server.waitForEnd()) << "the server went on sending";
    RecordProperty("peakMemoryRiseBytes", std::to_string(peak.bytes()));
    RecordProperty("bytesSent", std::to_string(server.bytesSent()));
    EXPECT_TRUE(tooLarge);
    EXPECT_TRUE(server.closedByClient());
    if (test::PeakMemoryRise::measurable) {
        EXPECT_LT(peak.bytes(), 4 * cap);
    }
    EXPECT_LT(server.bytesSent(), EndlessServer::mostSentToABoundedClient(cap));
}

INSTANTIATE_TEST_SUITE_P(Framings, BoundedReplyFastBody,
                         testing::Values(FastBodyCase{"unframed", EndlessServer::Body::unframed, false},
                                         FastBodyCase{"chunked", EndlessServer::Body::chunked, false},
                                         FastBodyCase{"chunkedToARequestWithABody", EndlessServer::Body::chunked,
                                                      true}),
                         [](const testing::TestParamInfo<FastBodyCase>& info) { return std::string(info.param.name); });

// A body that comes a byte at a time is never silent long enough for Qt's transfer timeout; the
// deadline ends it all the same, and its connection closes.
TEST(BoundedReply, EndsABodyThatTricklesPastItsDeadline)
{
    // The manager outlives the judging: ending it would close every connection it holds.
    QNetworkAccessManager network;
    EXPECT_TRUE(EndlessServer::closesAtItsDeadline(
        1, [&](const std::vector<EndlessServer*>& servers, std::chrono::milliseconds deadline) {
            QNetworkRequest request{QUrl(servers[0]->url())};
            request.setTransferTimeout(120000);
            BoundedReply owner(network.get(request), 1024 * 1024, deadline);
            ASSERT_TRUE(waitUntil([&] { return owner.reply()->isFinished(); }, 120000)) << "the reply did not end";
            EXPECT_TRUE(owner.isTimedOut());
            EXPECT_FALSE(owner.isTooLarge());
            EXPECT_EQ(owner.reply()->error(), QNetworkReply::OperationCanceledError);
        }));
}

} // namespace
} // namespace qf
