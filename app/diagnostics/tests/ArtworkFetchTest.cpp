#include "app/diagnostics/ArtworkFetch.h"
#include "tests/support/EndlessServer.h"
#include "tests/support/WaitUntil.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qf {
namespace {

using test::EndlessServer;
using namespace std::chrono_literals;

QCoro::Task<> fetchInto(QNetworkAccessManager* network, QUrl url, std::chrono::milliseconds deadline,
                        std::optional<std::string>* outcome)
{
    *outcome = co_await ArtworkFetch::outcome(*network, url, deadline);
}

// The outcome of fetching the server's cover, or nothing when the fetch did not end in a minute.
std::optional<std::string> fetched(const EndlessServer& server, std::chrono::milliseconds deadline)
{
    QNetworkAccessManager network;
    std::optional<std::string> outcome;
    QCoro::Task<> fetch = fetchInto(&network, QUrl(server.url(QStringLiteral("/cover.jpg"))), deadline, &outcome);
    test::waitUntil([&] { return outcome.has_value(); }, 60000);
    return outcome;
}

// A cover server that sends a byte now and then gives an error outcome at the deadline, and its
// connection is closed.
TEST(ArtworkFetch, ATricklingServerEndsWithAnErrorAtTheDeadline)
{
    EXPECT_TRUE(EndlessServer::closesAtItsDeadline(
        1, [](const std::vector<EndlessServer*>& servers, std::chrono::milliseconds deadline) {
            const std::optional<std::string> outcome = fetched(*servers[0], deadline);
            ASSERT_TRUE(outcome) << "the download never ended";
            EXPECT_EQ(*outcome, QStringLiteral("the download did not end within %1 s")
                                    .arg(static_cast<double>(deadline.count()) / 1000)
                                    .toStdString());
        }));
}

// One that pours an endless body is refused at the loader's cap.
TEST(ArtworkFetch, AnEndlessBodyEndsWithAnErrorAtTheCap)
{
    EndlessServer server;
    const std::optional<std::string> outcome = fetched(server, 5min);
    ASSERT_TRUE(outcome) << "the download never ended";
    EXPECT_EQ(*outcome, "the body is larger than 32 MB");
    ASSERT_TRUE(server.waitForEnd()) << "the server went on sending";
    EXPECT_TRUE(server.closedByClient());
}

} // namespace
} // namespace qf
