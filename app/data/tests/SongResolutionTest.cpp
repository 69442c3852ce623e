/*
 * Tests how MusicService::songs and song resolve tracks into decoded songs against the fixture
 * server: which by-id requests go out, in what batches, and how the caches keep later calls from
 * making any. A suite-wide setup gathers 30 library and 250 distinct catalog tracks with a
 * separate service, and each test builds a fresh server and service so that their caches start
 * empty. songRequests reduces the server's recorded requests to a path and an id list, so a whole
 * sequence can be compared at once.
 */
#include "app/data/MusicService.h"
#include "app/data/tests/ServiceTesting.h"
#include "tests/support/FixtureServer.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace qf {
namespace {

using test::await;
using test::FixtureServer;

// One request for songs by id: its kind and the ids it asked for.
struct SongRequest {
    std::string path;
    std::vector<std::string> ids;
    bool operator==(const SongRequest&) const = default;
};

// Lets gtest print a mismatching request as its path and id count, which keeps failures over
// hundreds of ids readable.
void PrintTo(const SongRequest& request, std::ostream* out)
{
    *out << request.path << " (" << request.ids.size() << " ids)";
}

// The two by-id endpoints the service is expected to call; catalog lookups go to the us
// storefront.
const std::string librarySongs = "/v1/me/library/songs";
const std::string catalogSongs = "/v1/catalog/us/songs";

// Every request since the last clear, the storefront left out.
std::vector<SongRequest> songRequests(const FixtureServer& server)
{
    std::vector<SongRequest> result;
    for (const FixtureServer::Request& request : server.requests()) {
        // The service may ask for the storefront as well; only song lookups are compared.
        if (request.path == QLatin1String("/v1/me/storefront")) {
            continue;
        }
        SongRequest entry{request.path.toStdString(), {}};
        // A request with no ids parameter yields an empty id list, because empty parts are
        // skipped.
        for (const QString& id : request.query.queryItemValue(QStringLiteral("ids")).split(u',', Qt::SkipEmptyParts)) {
            entry.ids.push_back(id.toStdString());
        }
        result.push_back(std::move(entry));
    }
    return result;
}

std::vector<std::string> rawIDs(const std::vector<Track>& tracks)
{
    std::vector<std::string> ids;
    for (const Track& track : tracks) {
        // Takes the catalog id of a catalog ref and the library id otherwise, in the raw form the
        // requests carry.
        ids.push_back(track.ref().isCatalog() ? track.ref().catalogID()->raw() : track.ref().libraryID()->raw());
    }
    return ids;
}

class SongResolutionTest : public ::testing::Test {
protected:
    // Real ids, gathered once by a service of their own, so that every service under test starts
    // with empty caches. The account is generated from a fixed seed, so every server has them.
    static void SetUpTestSuite()
    {
        test::useTestTokens();
        FixtureServer server;
        MusicService gatherer(QUrl(server.baseUrl()), {});
        const Library library = await(gatherer.loadLibrary());
        // The first 30 library songs stand in for library ids; SetUp checks that there were that
        // many.
        library_.assign(library.songs.begin(), library.songs.begin() + 30);
        std::unordered_set<ItemRef> seen;
        // Albums found by these broad searches are expanded into their tracks until 250 distinct
        // catalog songs are held; the seen set skips songs that several searches turn up.
        for (const std::string term : {"the", "s", "a", "r"}) {
            for (const Collection& album : await(gatherer.searchCatalog(term)).collections) {
                if (album.kind() != ItemKind::album) {
                    continue;
                }
                for (const Track& song : await(gatherer.tracks(album))) {
                    if (catalog_.size() < 250 && seen.insert(song.ref()).second) {
                        catalog_.push_back(song);
                    }
                }
            }
        }
    }

    void SetUp() override
    {
        test::useTestTokens();
        // Asserted in each test, so a fixture that yields too few ids fails plainly instead of
        // skewing the batch counts.
        ASSERT_EQ(catalog_.size(), 250u);
        ASSERT_EQ(library_.size(), 30u);
    }

    // Declared before service, so it is constructed first and its URL is ready when service is
    // initialised.
    FixtureServer server;
    MusicService service{QUrl(server.baseUrl()), {}};
    // Static, so the gathering runs once per suite and every test reads the same tracks.
    static inline std::vector<Track> library_;
    static inline std::vector<Track> catalog_;
    // A local file, which resolution leaves out without making any request.
    const Track local_{ItemRef::local(Url::fromLocalPath("/music/a.mp3")), "Local", "A", "B", 60};
};

TEST_F(SongResolutionTest, UncachedIdsGoInOneLibraryRequestAndCatalogRequestsOfAHundred)
{
    // The local track comes first, then 250 catalog and 30 library tracks, none of them cached
    // yet.
    std::vector<Track> tracks{local_};
    tracks.insert(tracks.end(), catalog_.begin(), catalog_.end());
    tracks.insert(tracks.end(), library_.begin(), library_.end());

    const std::vector<std::pair<Track, Song>> resolved = await(service.songs(tracks));

    const std::vector<std::string> catalogIDs = rawIDs(catalog_);
    const auto slice = [&](std::size_t from, std::size_t to) {
        return std::vector<std::string>(catalogIDs.begin() + static_cast<std::ptrdiff_t>(from),
                                        catalogIDs.begin() + static_cast<std::ptrdiff_t>(to));
    };
    // All 30 library ids go in a single request, ahead of the catalog ids, which are cut into
    // batches of at most 100: 250 ids give batches of 100, 100 and 50.
    EXPECT_EQ(songRequests(server), (std::vector<SongRequest>{{librarySongs, rawIDs(library_)},
                                                              {catalogSongs, slice(0, 100)},
                                                              {catalogSongs, slice(100, 200)},
                                                              {catalogSongs, slice(200, 250)}}));
    ASSERT_EQ(resolved.size(), tracks.size() - 1) << "all but the local file, in their order";
    for (std::size_t index = 0; index < resolved.size(); ++index) {
        // The results skip the local track, so result i matches input i + 1, and each song's id is
        // that track's raw id.
        EXPECT_EQ(resolved[index].first, tracks[index + 1]);
        EXPECT_EQ(rawIDs({tracks[index + 1]}).front(), resolved[index].second.id.rawValue.toStdString());
    }

    server.clearRequests();
    // A second pass and a single song lookup are both served from the caches, with no request at
    // all.
    const std::vector<std::pair<Track, Song>> again = await(service.songs(tracks));
    EXPECT_EQ(songRequests(server), std::vector<SongRequest>{}) << "everything comes from the caches";
    EXPECT_EQ(again.size(), resolved.size());
    EXPECT_TRUE(await(service.song(catalog_.front())));
    EXPECT_EQ(songRequests(server), std::vector<SongRequest>{});
}

TEST_F(SongResolutionTest, OnlyTheUncachedIdsAreAskedForAsOftenAsTheyOccur)
{
    // Caches catalog_[0], so the next call only needs to ask for the library song.
    await(service.songs({catalog_[0]}));
    server.clearRequests();

    const std::vector<std::pair<Track, Song>> resolved =
        await(service.songs({local_, catalog_[0], library_[0], library_[0]}));

    // The library id that appears twice is asked for twice in one request rather than once, and
    // the cached catalog id is not asked for.
    EXPECT_EQ(
        songRequests(server),
        (std::vector<SongRequest>{{librarySongs, {rawIDs({library_[0]}).front(), rawIDs({library_[0]}).front()}}}));
    // Three results in input order, one for each non-local track, the repeated one included.
    ASSERT_EQ(resolved.size(), 3u);
    EXPECT_EQ(resolved[0].first, catalog_[0]);
    EXPECT_EQ(resolved[1].first, library_[0]);
    EXPECT_EQ(resolved[2].first, library_[0]);

    server.clearRequests();
    // An empty list and a list of only local files both come back empty without contacting the
    // server.
    EXPECT_TRUE(await(service.songs({})).empty());
    EXPECT_TRUE(await(service.songs({local_})).empty());
    EXPECT_EQ(songRequests(server), std::vector<SongRequest>{});
}

} // namespace
} // namespace qf
