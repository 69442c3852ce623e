/*
 * Checks the query parameters and paths the client sends. Recently played must ask for album,
 * playlist and station kinds in pages of one to ten. A list's next link is followed only when it
 * names the same list path. Tokens are set in the environment and reloaded before each client is
 * made. One test reads the fixture server's request log. The other runs a loopback server that
 * answers with one song and, on the first page only, a next link chosen by each case.
 */
#include "platform/musickit/MusicAPIClient.h"
#include "platform/musickit/MusicKitError.h"
#include "platform/musickit/MusicLibraryRequest.h"
#include "platform/musickit/MusicRecentlyPlayedRequest.h"
#include "platform/musickit/MusicTokens.h"
#include "platform/musickit/tests/LoopbackServer.h"
#include "tests/support/Await.h"
#include "tests/support/FixtureServer.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::await;

// Sets both variables before calling reload, so the reload sees the new values.
void useTokens(const QString& developer, const QString& user)
{
    qputenv("QUILLFERN_DEVELOPER_TOKEN", developer.toUtf8());
    qputenv("QUILLFERN_MUSIC_USER_TOKEN", user.toUtf8());
    MusicTokens::reload();
}

// Only Album, Playlist and Station get a name. Any other alternative becomes "other" and fails the
// check in the loop below.
QString typeOf(const MusicItem& item)
{
    return std::visit(
        [](const auto& value) {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, Album>) {
                return QStringLiteral("album");
            } else if constexpr (std::is_same_v<Value, Playlist>) {
                return QStringLiteral("playlist");
            } else if constexpr (std::is_same_v<Value, Station>) {
                return QStringLiteral("station");
            } else {
                return QStringLiteral("other");
            }
        },
        item);
}

TEST(DocumentedParametersTest, RecentlyPlayedAsksForTheKindsHomeShowsInPagesOfAtMostTen)
{
    test::FixtureServer server({"--songs", "300"});
    useTokens(server.developerToken(), server.userToken());
    MusicAPIClient client(QUrl(server.baseUrl()));

    const std::vector<MusicItem> items = await(MusicRecentlyPlayedRequest{}.response(client));

    ASSERT_FALSE(items.empty());
    for (const MusicItem& item : items) {
        EXPECT_NE(typeOf(item), "other");
    }
    // Only requests to the recently played path are counted and checked; requests to other paths
    // are skipped.
    std::size_t pages = 0;
    for (const auto& request : server.requests()) {
        if (request.path != "/v1/me/recent/played") {
            continue;
        }
        ++pages;
        // Compared fully decoded, so the comma-separated list matches however the commas were
        // encoded.
        EXPECT_EQ(request.query.queryItemValue("types", QUrl::FullyDecoded),
                  "albums,library-albums,playlists,library-playlists,stations");
        EXPECT_LE(request.query.queryItemValue("limit").toInt(), 10);
        EXPECT_GE(request.query.queryItemValue("limit").toInt(), 1);
    }
    EXPECT_GE(pages, 1u);
}

// A list page whose next link names another path would hand items of another kind to a decoder
// that expects this one: it is a bad page, and the other path is never asked for.
TEST(DocumentedParametersTest, ANextLinkToAnotherKindOfItemIsABadPage)
{
    useTokens("tok-dev", "tok-user");
    test::LoopbackServer server;
    // A relative link with no leading slash still resolves to the songs path and is followed. An
    // albums path, a nested path under a song, and a catalog path are all refused.
    const struct {
        const char* next;
        bool followed;
    } cases[] = {
        {"/v1/me/library/songs?offset=1", true},   {"v1/me/library/songs?offset=1", true},
        {"/v1/me/library/albums?offset=1", false}, {"/v1/me/library/songs/i.1/albums?offset=1", false},
        {"/v1/catalog/us/songs?offset=1", false},
    };
    std::string next;
    // next is captured by reference and reset for each case. A request with no offset parameter is
    // the first page, and only that page carries the link.
    server.server().Get("/v1/me/library/songs", [&next](const httplib::Request& request, httplib::Response& response) {
        const bool first = !request.has_param("offset");
        const std::string id = first ? "i.0" : "i.1";
        response.set_content(R"({"data": [{"id": ")" + id +
                                 R"(", "type": "library-songs", "attributes": {"name": "x"}}])" +
                                 (first ? R"(, "next": ")" + next + "\"" : std::string()) + "}",
                             test::LoopbackServer::jsonType);
    });
    for (const auto& example : cases) {
        next = example.next;
        MusicAPIClient client(server.baseURL());
        MusicLibraryRequest<Song> request;
        request.limit = 10;
        if (example.followed) {
            // A followed link gives two items, "i.0" from the first page and "i.1" from the
            // second.
            EXPECT_EQ(await(request.response(client)).items.size(), 2u) << example.next;
            continue;
        }
        try {
            await(request.response(client));
            ADD_FAILURE() << "followed " << example.next;
        } catch (const MusicKitError& error) {
            EXPECT_EQ(error.kind(), MusicKitError::Kind::malformed) << example.next;
        }
    }
    // Across every case the server saw only the songs path, so no refused link was ever requested.
    for (const auto& received : server.received()) {
        EXPECT_EQ(received.path, "/v1/me/library/songs");
    }
}

} // namespace
} // namespace qf
