#include "platform/network/BoundedReply.h"

#include "tests/support/EndlessServer.h"
#include "tests/support/WaitUntil.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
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

// Kibibytes of one field of /proc/self/status.
qint64 statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stoll(line.substr(std::strlen(field)));
        }
    }
    return -1;
}

class BoundedReplyFastBody : public testing::TestWithParam<EndlessServer::Body> {};

// A body at full speed, framed in chunks or not, stops being read at the cap: the memory it costs
// and the bytes the server gets out before the close stay within a few times the cap.
TEST_P(BoundedReplyFastBody, IsRefusedAtTheCapWithMemoryBounded)
{
    constexpr qint64 cap = 32 * 1024 * 1024;
    EndlessServer server(GetParam());
    QNetworkAccessManager network;
    // Peak memory is counted from here: writing 5 resets the high-water mark to what is in use now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const qint64 before = statusKiB("VmRSS:");
    auto owner =
        std::make_unique<BoundedReply>(network.get(QNetworkRequest(QUrl(server.url()))), cap, std::chrono::minutes(5));
    bool tooLarge = false;
    QObject::connect(owner->reply(), &QNetworkReply::finished, [&] {
        if (owner) {
            tooLarge = owner->isTooLarge();
            owner.reset();
        }
    });
    ASSERT_TRUE(waitUntil([&] { return !owner; }, 60000)) << "the reply did not end";
    ASSERT_TRUE(server.waitForEnd()) << "the server went on sending";
    const qint64 peakRise = (statusKiB("VmHWM:") - before) * 1024;
    RecordProperty("peakMemoryRiseBytes", std::to_string(peakRise));
    RecordProperty("bytesSent", std::to_string(server.bytesSent()));
    EXPECT_TRUE(tooLarge);
    EXPECT_TRUE(server.closedByClient());
    EXPECT_LT(peakRise, 4 * cap);
    EXPECT_LT(server.bytesSent(), test::EndlessServer::readOnBytes);
}

INSTANTIATE_TEST_SUITE_P(Framings, BoundedReplyFastBody,
                         testing::Values(EndlessServer::Body::unframed, EndlessServer::Body::chunked),
                         [](const testing::TestParamInfo<EndlessServer::Body>& info) {
                             return std::string(info.param == EndlessServer::Body::chunked ? "chunked" : "unframed");
                         });

// A body that comes a byte at a time is never silent long enough for Qt's transfer timeout; the
// deadline ends it all the same, and its connection closes.
TEST(BoundedReply, EndsABodyThatTricklesPastItsDeadline)
{
    EndlessServer server(EndlessServer::Body::trickle);
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(server.url())};
    request.setTransferTimeout(60000);
    BoundedReply owner(network.get(request), 1024 * 1024, std::chrono::milliseconds(300));
    ASSERT_TRUE(waitUntil([&] { return owner.reply()->isFinished(); }, 60000)) << "the reply did not end";
    EXPECT_TRUE(owner.isTimedOut());
    EXPECT_FALSE(owner.isTooLarge());
    EXPECT_EQ(owner.reply()->error(), QNetworkReply::OperationCanceledError);
    ASSERT_TRUE(server.waitForEnd());
    EXPECT_TRUE(server.closedByClient());
}

} // namespace
} // namespace qf
