/*
 * Runs SelfTest::serverJSONItems against a local fixture server, with tokens taken from the
 * environment. A listing fetched in pages of 7 must give as many items as one fetched in pages of
 * 100. A single failing page, or a path outside the API, must give nullopt.
 */
#include "app/diagnostics/SelfTest.h"
#include "platform/musickit/MusicAPIClient.h"
#include "platform/musickit/MusicTokens.h"
#include "tests/support/FixtureServer.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace qf {
namespace {

void useFixtureTokens()
{
    // The tokens are set and then reloaded before any client is built, so requests carry them.
    qputenv("QUILLFERN_DEVELOPER_TOKEN", "demo-developer-token");
    qputenv("QUILLFERN_MUSIC_USER_TOKEN", "demo-user-token");
    MusicTokens::reload();
}

std::optional<std::vector<QJsonObject>> listed(const test::FixtureServer& server, const QString& path)
{
    MusicAPIClient client(QUrl(server.baseUrl()));
    return QCoro::waitFor(SelfTest::serverJSONItems(client, path));
}

TEST(ServerJSONItems, FollowsThePagesOfAListing)
{
    useFixtureTokens();
    const test::FixtureServer server;
    const auto onePage = listed(server, QStringLiteral("v1/me/library/songs?limit=100"));
    const auto paged = listed(server, QStringLiteral("v1/me/library/songs?limit=7"));
    ASSERT_TRUE(onePage && paged);
    // More than 7 items means the limit-7 listing has to follow at least one further page.
    EXPECT_GT(onePage->size(), 7u);
    EXPECT_EQ(paged->size(), onePage->size());
}

TEST(ServerJSONItems, AFailedPageIsAFailedListingNotAShortOne)
{
    useFixtureTokens();
    // The server is told to answer 500 at offset 7, which is the second page at a limit of 7.
    const test::FixtureServer server({QStringLiteral("--status"), QStringLiteral("offset=7=500")});
    EXPECT_EQ(listed(server, QStringLiteral("v1/me/library/songs?limit=7")), std::nullopt);
    // A path that leaves the API is not asked for at all.
    EXPECT_EQ(listed(server, QStringLiteral("../elsewhere")), std::nullopt);
}

} // namespace
} // namespace qf
