/*
 * Tests for catalog search and search suggestions in MusicService, run against the fixture server
 * or a loopback server that scripts each response. The checks cover how many results of each kind
 * come back and in what order, that searched items later play from the service's caches without
 * more catalog requests, which top results suggestions keep, that an empty result is not an error,
 * that two overlapping searches each finish with their own results, and that request errors reach
 * the caller with their kind intact. Each test calls `useTestTokens` in `SetUp`, before it builds
 * any service.
 */
#include "app/data/MusicService.h"
#include "app/data/tests/ServiceTesting.h"
#include "platform/musickit/MusicKitError.h"
#include "platform/musickit/tests/LoopbackServer.h"
#include "tests/support/FixtureServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace qf {
namespace {

using test::await;
using test::FixtureServer;

// Each test here builds its own server and service, so the only shared setup is the test tokens,
// which must be in place before any MusicService exists.
class CatalogSearchTest : public ::testing::Test {
protected:
    void SetUp() override { test::useTestTokens(); }
};

// Counts entries whose kind matches; an empty list gives 0.
std::size_t countOf(const std::vector<Collection>& collections, ItemKind kind)
{
    return static_cast<std::size_t>(std::count_if(collections.begin(), collections.end(),
                                                  [kind](const Collection& entry) { return entry.kind() == kind; }));
}

// Requests other than the storefront, which the client asks for once.
std::size_t catalogRequests(const FixtureServer& server)
{
    const std::vector<FixtureServer::Request> requests = server.requests();
    // Leaving the storefront out keeps the count the same whether or not this call is the first
    // one the service makes, so both loop cases can expect exactly 1.
    return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(), [](const auto& request) {
        return request.path != QLatin1String("/v1/me/storefront");
    }));
}

TEST_F(CatalogSearchTest, ResultsOfEachKindAreCutAndOrderedAndPlayWithoutAnotherRequest)
{
    FixtureServer server;
    MusicService service(QUrl(server.baseUrl()), {});
    // The fixture catalog has 10 artists that match "the" and 6 playlists that match "s".
    struct Case {
        std::string term;
        std::size_t artists;
        std::size_t playlists;
    };
    // The catalog has 10 artists for "the" and 6 playlists for "s", but the expected counts are 5
    // and 5, so each kind is capped. "the" yields only 3 playlists, which is under the cap and so
    // stays as found.
    for (const Case& search : {Case{"the", 5, 3}, Case{"s", 5, 5}}) {
        SCOPED_TRACE(search.term);
        // The log is cleared for each case, so the count covers only this search and not the
        // previous case's requests.
        server.clearRequests();
        const MusicService::CatalogResults results = await(service.searchCatalog(search.term));
        // All songs, albums, artists and playlists come from a single catalog request.
        EXPECT_EQ(catalogRequests(server), 1u);

        EXPECT_EQ(results.songs.size(), 10u);
        for (const Track& song : results.songs) {
            EXPECT_TRUE(song.ref().isCatalog());
            EXPECT_GT(song.duration(), 0);
            EXPECT_TRUE(song.artwork());
        }
        EXPECT_EQ(countOf(results.collections, ItemKind::album), 10u);
        EXPECT_EQ(countOf(results.collections, ItemKind::artist), search.artists);
        EXPECT_EQ(countOf(results.collections, ItemKind::playlist), search.playlists);
        // Checking `is_sorted` on `kind()` relies on the enum order album < artist < playlist to
        // express the grouping named in the message.
        EXPECT_TRUE(std::is_sorted(results.collections.begin(), results.collections.end(),
                                   [](const Collection& a, const Collection& b) { return a.kind() < b.kind(); }))
            << "albums, then artists, then playlists";
        for (const Collection& entry : results.collections) {
            EXPECT_TRUE(entry.ref().isCatalog());
            EXPECT_FALSE(entry.isEditable());
            if (entry.kind() == ItemKind::artist) {
                EXPECT_EQ(entry.subtitle(), "Artist");
            }
        }

        // What the search mapped plays from the caches.
        server.clearRequests();
        // After clearing the log, resolving the songs and the queue sources of every non-artist
        // entry must make no catalog request, so the search must already have cached what these
        // calls need.
        EXPECT_EQ(await(service.songs(results.songs)).size(), results.songs.size());
        for (const Collection& entry : results.collections) {
            if (entry.kind() != ItemKind::artist) {
                EXPECT_TRUE(await(service.queueSource(entry))) << entry.title();
            }
        }
        EXPECT_EQ(catalogRequests(server), 0u);
    }
}

TEST_F(CatalogSearchTest, SuggestionsKeepTermsAndTopResultsInTheirOrder)
{
    FixtureServer server;
    MusicService service(QUrl(server.baseUrl()), {});
    // A one-letter term is used so that the fixture returns terms, songs and collections together.
    const MusicService::Suggestions suggestions = await(service.searchSuggestions("a"));
    EXPECT_FALSE(suggestions.terms.empty());
    ASSERT_FALSE(suggestions.songs.empty());
    ASSERT_FALSE(suggestions.collections.empty());
    // Songs and collections share one budget of at most 5 top results.
    EXPECT_LE(suggestions.songs.size() + suggestions.collections.size(), 5u);
    for (const Track& song : suggestions.songs) {
        EXPECT_TRUE(song.ref().isCatalog());
    }

    server.clearRequests();
    // Suggested songs resolve from the cache without a catalog request.
    EXPECT_EQ(await(service.songs(suggestions.songs)).size(), suggestions.songs.size());
    EXPECT_EQ(catalogRequests(server), 0u);
}

// Top results the fixture account never gives: an artist, a song, a music video and an album.
TEST_F(CatalogSearchTest, SuggestionsSkipMusicVideos)
{
    // The storefront is "us", so the suggestions handler below is registered at the path for that
    // storefront.
    test::LoopbackServer server;
    server.server().Get("/v1/me/storefront", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"data": [{"id": "us", "type": "storefronts"}]})", test::LoopbackServer::jsonType);
    });
    server.server().Get("/v1/catalog/us/search/suggestions", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"results": {"suggestions": [
            {"kind": "topResults", "content": {"id": "r1", "type": "artists", "attributes": {"name": "Ada"}}},
            {"kind": "topResults", "content": {"id": "s1", "type": "songs", "attributes": {"name": "Song",
                "artistName": "Ada", "durationInMillis": 1000}}},
            {"kind": "topResults", "content": {"id": "v1", "type": "music-videos", "attributes": {"name": "Clip",
                "artistName": "Ada"}}},
            {"kind": "topResults", "content": {"id": "a1", "type": "albums", "attributes": {"name": "Album",
                "artistName": "Ada"}}},
            {"kind": "terms", "searchTerm": "ada", "displayTerm": "Ada"},
            {"kind": "terms", "searchTerm": "ada", "displayTerm": "Ada"}]}})",
                             test::LoopbackServer::jsonType);
    });
    MusicService service(server.baseURL(), {});
    const MusicService::Suggestions suggestions = await(service.searchSuggestions("ada"));
    // Terms keep their `searchTerm` (lower case, not the `displayTerm`) and a duplicate is kept.
    EXPECT_EQ(suggestions.terms, (std::vector<std::string>{"ada", "ada"}));
    ASSERT_EQ(suggestions.songs.size(), 1u);
    EXPECT_EQ(suggestions.songs[0].ref(), ItemRef::catalog("s1"));
    // The music video v1 is dropped, the song goes to `songs`, and the artist and album stay in
    // server order as collections 0 and 1.
    ASSERT_EQ(suggestions.collections.size(), 2u);
    EXPECT_EQ(suggestions.collections[0].ref(), ItemRef::catalog("r1"));
    EXPECT_EQ(suggestions.collections[0].subtitle(), "Artist");
    EXPECT_EQ(suggestions.collections[1].ref(), ItemRef::catalog("a1"));
}

TEST_F(CatalogSearchTest, NothingFoundIsNoError)
{
    FixtureServer server;
    MusicService service(QUrl(server.baseUrl()), {});
    // A term matching nothing yields default-constructed results instead of throwing.
    EXPECT_EQ(await(service.searchCatalog("zzqx")), MusicService::CatalogResults{});
    EXPECT_EQ(await(service.searchSuggestions("zzqx")), MusicService::Suggestions{});
}

// The service drops nothing itself: an outdated search still ends with its own results, and a
// newer one does not wait for it. The outdated one is held long enough that a busy machine still
// answers the newer one first.
TEST_F(CatalogSearchTest, AnOutdatedSearchEndsWithItsOwnResultsAfterTheNewerOne)
{
    // The delay option holds back only the amber search, so that search answers after ada even
    // though it starts first.
    FixtureServer server({"--delay-ms", "term=amber&=2000"});
    MusicService service(QUrl(server.baseUrl()), {});
    std::vector<std::string> finished;
    // Taking `term` by value stores the string in the coroutine frame, so it outlives the
    // temporary passed at each call. `finished` records the order in which the searches end.
    auto search = [&](std::string term) -> QCoro::Task<MusicService::CatalogResults> {
        QCoro::Task<MusicService::CatalogResults> task = service.searchCatalog(term);
        MusicService::CatalogResults results = co_await std::move(task);
        finished.push_back(term);
        co_return results;
    };
    // Both tasks exist before either is awaited, so the two searches are in flight together.
    QCoro::Task<MusicService::CatalogResults> outdated = search("amber");
    QCoro::Task<MusicService::CatalogResults> current = search("ada");
    const MusicService::CatalogResults currentResults = await(std::move(current));
    const MusicService::CatalogResults outdatedResults = await(std::move(outdated));

    EXPECT_EQ(finished, (std::vector<std::string>{"ada", "amber"}));
    // Comparing each result with a fresh search for the same term shows that neither result holds
    // the other term's data.
    EXPECT_EQ(currentResults, await(service.searchCatalog("ada")));
    EXPECT_EQ(outdatedResults, await(service.searchCatalog("amber")));
    ASSERT_FALSE(outdatedResults.songs.empty());
    // The amber songs must be non-empty and differ from the ada songs, otherwise the equalities
    // above would prove nothing.
    EXPECT_NE(outdatedResults.songs, currentResults.songs);
}

TEST_F(CatalogSearchTest, ARequestErrorComesBackUnchanged)
{
    struct Case {
        QStringList fault;
        MusicKitError::Kind kind;
        std::string text;
    };
    // A forced failure maps to `http` with its message, a 401 status maps to `notAuthorized`, and
    // a malformed body maps to `malformed`. An empty text means the message is not checked.
    const std::vector<Case> cases{
        {{"--fail", "/search"}, MusicKitError::Kind::http, "Apple Music answered with an error (HTTP 500)."},
        {{"--status", "/search=401"}, MusicKitError::Kind::notAuthorized, ""},
        {{"--malformed", "/search"}, MusicKitError::Kind::malformed, ""},
    };
    for (const Case& fault : cases) {
        SCOPED_TRACE(fault.fault.join(' ').toStdString());
        FixtureServer server(fault.fault);
        MusicService service(QUrl(server.baseUrl()), {});
        // Returning normally counts as a failure. Only MusicKitError is caught, so any other
        // exception type fails the test.
        const auto expectError = [&](const std::function<void()>& call) {
            try {
                call();
                ADD_FAILURE() << "no error";
            } catch (const MusicKitError& error) {
                EXPECT_EQ(error.kind(), fault.kind);
                if (!fault.text.empty()) {
                    EXPECT_EQ(error.what(), fault.text);
                }
            }
        };
        // Both calls go through the faulted `/search` path, so search and suggestions must report
        // the same error kind.
        expectError([&] { await(service.searchCatalog("the")); });
        expectError([&] { await(service.searchSuggestions("the")); });
    }
}

} // namespace
} // namespace qf
