#include "platform/network/BoundedReply.h"

#include "tests/support/EndlessServer.h"
#include "tests/support/WaitUntil.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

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
    auto owner = std::make_unique<BoundedReply>(network.get(QNetworkRequest(QUrl(server.url()))),
                                                ending == Ending::pastTheCap ? cap : cap * 1024, sink);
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

} // namespace
} // namespace qf
