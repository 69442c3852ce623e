#include "app/data/MusicService.h"
#include "app/data/tests/ServiceTesting.h"
#include "platform/musickit/MusicKitError.h"
#include "platform/musickit/tests/LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace qf {
namespace {

using test::await;
using test::LoopbackServer;

std::string songJSON(int index)
{
    const std::string n = std::to_string(index);
    return R"({"id": "i.)" + n + R"(", "type": "library-songs", "attributes": {"name": "Song )" + n +
           R"(", "artistName": "Artist", "albumName": "Album", "durationInMillis": 200000}})";
}

// A paged list of `total` items at the offset and limit the client asks for; with `told`, each
// page carries the list's length as the web API does.
void serveList(httplib::Server& server, const std::string& path, std::function<int()> count, std::string (*item)(int),
               bool told = false)
{
    server.Get(path, [path, count, item, told](const httplib::Request& request, httplib::Response& response) {
        const int total = count();
        const int offset = request.has_param("offset") ? std::stoi(request.get_param_value("offset")) : 0;
        const int limit = request.has_param("limit") ? std::stoi(request.get_param_value("limit")) : 25;
        const int end = std::min(total, offset + limit);
        std::string data;
        for (int index = offset; index < end; ++index) {
            data += (data.empty() ? "" : ",") + item(index);
        }
        const std::string next = end < total ? R"(, "next": ")" + path + "?offset=" + std::to_string(end) + "\"" : "";
        const std::string meta = told ? R"(, "meta": {"total": )" + std::to_string(total) + "}" : "";
        response.set_content(R"({"data": [)" + data + "]" + meta + next + "}", LoopbackServer::jsonType);
    });
}

std::string albumJSON(int index)
{
    return R"({"id": "l.)" + std::to_string(index) +
           R"(", "type": "library-albums", "attributes": {"name": "Album", "artistName": "Artist"}})";
}

std::string artistJSON(int index)
{
    return R"({"id": "r.)" + std::to_string(index) + R"(", "type": "library-artists", "attributes": {"name": "A"}})";
}

std::string playlistJSON(int index)
{
    return R"({"id": "p.)" + std::to_string(index) +
           R"(", "type": "library-playlists", "attributes": {"name": "Mix"}})";
}

std::function<int()> fixed(int count)
{
    return [count] { return count; };
}

void serveLibrary(httplib::Server& server, int songs, int others, bool told = false)
{
    serveList(server, "/v1/me/library/songs", fixed(songs), songJSON, told);
    serveList(server, "/v1/me/library/albums", fixed(others > 0 ? others + 1 : 0), albumJSON, told);
    serveList(server, "/v1/me/library/artists", fixed(others), artistJSON, told);
    serveList(server, "/v1/me/library/playlists", fixed(others), playlistJSON, told);
}

// The library serveLibrary(2500, 2) describes.
void expectWholeLibrary(const Library& library, const MusicService& service)
{
    ASSERT_EQ(library.songs.size(), 2500u);
    for (std::size_t index = 0; index < library.songs.size(); ++index) {
        ASSERT_EQ(library.songs[index].ref(), ItemRef::library("i." + std::to_string(index)));
    }
    EXPECT_EQ(library.songs[7].title(), "Song 7");
    EXPECT_EQ(library.songs[7].duration(), 200.0);
    EXPECT_EQ(service.indexedSongCount(), 2500);
    ASSERT_EQ(library.albums.size(), 3u);
    EXPECT_EQ(library.albums[2].subtitle(), "Artist");
    ASSERT_EQ(library.artists.size(), 2u);
    EXPECT_EQ(library.artists[0].subtitle(), "Artist");
    ASSERT_EQ(library.playlists.size(), 2u);
    EXPECT_TRUE(library.playlists[1].isEditable());
    EXPECT_EQ(library.playlists[1].subtitle(), "Playlist");
}

class LibraryLoadTest : public ::testing::Test {
protected:
    void SetUp() override { test::useTestTokens(); }
};

// Pages that tell the list's length are asked for side by side, the others one after another;
// the library is the same either way.
TEST_F(LibraryLoadTest, LoadsEveryPageInOrder)
{
    for (const bool told : {false, true}) {
        SCOPED_TRACE(told ? "with totals" : "without totals");
        LoopbackServer server;
        serveLibrary(server.server(), 2500, 2, told);
        MusicService service(server.baseURL(), {});
        const Library library = await(service.loadLibrary());
        expectWholeLibrary(library, service);

        std::vector<int> offsets;
        for (const LoopbackServer::Received& received : server.received()) {
            if (received.path == "/v1/me/library/songs") {
                const auto offset = received.params.find("offset");
                offsets.push_back(offset == received.params.end() ? 0 : std::stoi(offset->second));
            }
        }
        if (told) {
            std::sort(offsets.begin(), offsets.end());
        }
        ASSERT_EQ(offsets.size(), 25u);
        for (std::size_t page = 0; page < offsets.size(); ++page) {
            EXPECT_EQ(offsets[page], static_cast<int>(page) * 100);
        }
    }
}

// A load after a restore hands back the restored tracks themselves for the songs that did not
// change, so the two libraries are never held side by side; a changed song, a song the app held
// under another ref and a song it never held come from the server.
TEST_F(LibraryLoadTest, UnchangedKnownSongsAreSharedInsteadOfCopied)
{
    LoopbackServer server;
    serveLibrary(server.server(), 2500, 2);
    MusicService service(server.baseURL(), {});
    std::vector<Track> known = await(service.loadLibrary()).songs;
    known[3].setTitle("Renamed here");
    known.erase(known.begin() + 4);
    known[5] = Track(ItemRef::catalog("i.6"), "Song 6", "Artist", "Album", 200);
    std::reverse(known.begin(), known.end());
    service.setKnownSongs(std::make_shared<const std::vector<Track>>(known));

    const Library library = await(service.loadLibrary());
    expectWholeLibrary(library, service);
    const auto held = [&](const Track& song) {
        return std::any_of(known.begin(), known.end(),
                           [&](const Track& track) { return track.title().data() == song.title().data(); });
    };
    for (std::size_t index = 0; index < library.songs.size(); ++index) {
        EXPECT_EQ(held(library.songs[index]), index != 3 && index != 4 && index != 6) << index;
    }
    EXPECT_EQ(library.songs[3].title(), "Song 3");

    service.setKnownSongs(nullptr);
    const Library again = await(service.loadLibrary());
    EXPECT_FALSE(held(again.songs[0])) << "songs set empty are let go";
}

TEST_F(LibraryLoadTest, EmptyLibraryGivesFourEmptyLists)
{
    LoopbackServer server;
    serveLibrary(server.server(), 0, 0);
    MusicService service(server.baseURL(), {});
    const Library library = await(service.loadLibrary());
    EXPECT_TRUE(library.songs.empty());
    EXPECT_TRUE(library.albums.empty());
    EXPECT_EQ(service.indexedSongCount(), 0);
}

// A later request of the load fails: the load fails with that request's error, the song pages
// still to come are not fetched, and the count of the earlier load stays.
TEST_F(LibraryLoadTest, FailingRequestFailsTheLoadAndChangesNothing)
{
    LoopbackServer server;
    std::atomic<bool> failPlaylists = false;
    std::atomic<int> songs = 1500;
    serveList(
        server.server(), "/v1/me/library/songs", [&] { return songs.load(); }, songJSON);
    serveList(server.server(), "/v1/me/library/albums", fixed(3), albumJSON);
    serveList(server.server(), "/v1/me/library/artists", fixed(2), artistJSON);
    server.server().Get("/v1/me/library/playlists", [&](const httplib::Request&, httplib::Response& response) {
        if (failPlaylists) {
            response.status = 500;
            return;
        }
        response.set_content(R"({"data": [)" + playlistJSON(1) + "]}", LoopbackServer::jsonType);
    });
    MusicService service(server.baseURL(), {});
    await(service.loadLibrary());
    ASSERT_EQ(service.indexedSongCount(), 1500);

    songs = 40000;
    failPlaylists = true;
    const std::size_t before = server.received().size();
    try {
        await(service.loadLibrary());
        FAIL() << "the load succeeded";
    } catch (const MusicKitError& error) {
        EXPECT_EQ(error.kind(), MusicKitError::Kind::http);
        EXPECT_EQ(error.status(), 500);
    }
    EXPECT_EQ(service.indexedSongCount(), 1500);
    std::size_t songPages = 0;
    const auto received = server.received();
    for (std::size_t index = before; index < received.size(); ++index) {
        songPages += received[index].path == "/v1/me/library/songs" ? 1 : 0;
    }
    EXPECT_LT(songPages, 50u) << "the song pages went on after the load failed";
}

// The local scan runs while the requests are out. A load that fails does not wait for it, and the
// scan of the next load waits until the earlier scan is over, since both use one scan cache.
TEST_F(LibraryLoadTest, AFailedLoadDoesNotWaitForItsLocalScan)
{
    LoopbackServer server;
    std::atomic<bool> failSongs = true;
    std::atomic<bool> release = false;
    std::atomic<int> scanning = 0;
    std::atomic<int> mostAtOnce = 0;
    server.server().Get("/v1/me/library/songs", [&](const httplib::Request&, httplib::Response& response) {
        if (failSongs) {
            // The scan runs on a pool thread: let it start before the load fails, however busy the machine.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (scanning == 0 && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        response.status = failSongs ? 500 : 200;
        response.set_content(R"({"data": []})", LoopbackServer::jsonType);
    });
    serveList(server.server(), "/v1/me/library/albums", fixed(0), albumJSON);
    serveList(server.server(), "/v1/me/library/artists", fixed(0), artistJSON);
    serveList(server.server(), "/v1/me/library/playlists", fixed(0), playlistJSON);
    MusicService service(server.baseURL(), [&] {
        mostAtOnce = std::max(mostAtOnce.load(), ++scanning);
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        --scanning;
        return std::vector<MediaLibrary::Item>{};
    });

    EXPECT_THROW(await(service.loadLibrary()), MusicKitError);
    EXPECT_EQ(scanning, 1) << "the scan is still running";

    failSongs = false;
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        release = true;
    });
    EXPECT_TRUE(await(service.loadLibrary()).songs.empty());
    releaser.join();
    EXPECT_EQ(mostAtOnce, 1);
}

} // namespace
} // namespace qf
