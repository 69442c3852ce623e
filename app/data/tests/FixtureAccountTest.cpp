/*
 * Tests library loading, account keys, Home loading and collection lookups in MusicService against
 * the fixture server. `folderItems` provides the local-file source that the service matches
 * against library songs, and each test builds a fresh server and service. The account key tests
 * show how the key is built. It uses the storefront and a SHA-256 digest of playlist ids, or of
 * the first 50 songs when there are no playlists, and the digest is left out when there is nothing
 * to hash.
 */
#include "app/data/MusicService.h"
#include "app/data/tests/ServiceTesting.h"
#include "platform/musickit/MusicKitError.h"
#include "tests/support/EndsWithTest.h"
#include "tests/support/FixtureServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <regex>

namespace qf {
namespace {

using test::await;
using test::FixtureServer;

class FixtureAccountTest : public ::testing::Test {
protected:
    void SetUp() override { test::useTestTokens(); }
};

// The returned callable holds its own MediaLibrary over the folder and cache file, and it scans
// again each time the service calls it.
MusicService::LocalItems folderItems(const QString& folder, const QString& cache)
{
    return [library = MediaLibrary(folder.toStdString(), cache.toStdString())] { return library.allMediaItems(); };
}

TEST_F(FixtureAccountTest, LibraryLoadsWithLocalFilesInPlaceOfTheirSongs)
{
    QTemporaryDir folder;
    QTemporaryDir cache;
    // The fixture binary is run once to write local files into the folder, with the same `--songs`
    // count as the server started next.
    ASSERT_EQ(test::execute(FixtureServer::binaryPath(), {"--songs", "2500", "--local-folder", folder.path()}), 0);
    FixtureServer server({"--songs", "2500"});
    MusicService service(QUrl(server.baseUrl()), folderItems(folder.path(), cache.filePath("scan.cbor")));

    const Library library = await(service.loadLibrary());

    ASSERT_EQ(library.songs.size(), 2500u);
    // Every loaded song is indexed, local replacements included.
    EXPECT_EQ(service.indexedSongCount(), 2500);
    EXPECT_FALSE(library.albums.empty());
    EXPECT_FALSE(library.artists.empty());
    EXPECT_FALSE(library.playlists.empty());
    std::size_t local = 0;
    for (const Track& song : library.songs) {
        // A local song must point inside the temporary folder. Both the canonical path, which has
        // symlinks resolved, and the raw path are accepted.
        if (const Url* url = song.ref().localUrl()) {
            ++local;
            ASSERT_TRUE(url->localPath());
            EXPECT_TRUE(QString::fromStdString(*url->localPath()).startsWith(QDir(folder.path()).canonicalPath()) ||
                        QString::fromStdString(*url->localPath()).startsWith(folder.path()));
            EXPECT_TRUE(song.artwork()) << "a matched song keeps the library song's artwork";
        } else {
            ASSERT_TRUE(song.ref().isLibrary());
        }
    }
    // Between 1 and 8 songs are replaced by local files; all others stay library songs.
    EXPECT_GT(local, 0u);
    EXPECT_LE(local, 8u);

    // With `value_or("")`, a missing key fails the regex instead of throwing. The 12 hex
    // characters are the digest suffix.
    const std::string key = await(service.accountKey(library)).value_or("");
    EXPECT_TRUE(std::regex_match(key, std::regex("am-us-[0-9a-f]{12}"))) << key;
    EXPECT_EQ(await(service.accountKey(std::nullopt)), "am-us");
}

TEST_F(FixtureAccountTest, AFailingRequestFailsTheLoadWithItsError)
{
    // The failure pattern matches only the library albums path, so the other library requests may
    // succeed while the load still fails.
    FixtureServer server({"--songs", "2500", "--fail", "^/v1/me/library/albums"});
    MusicService service(QUrl(server.baseUrl()), {});
    try {
        await(service.loadLibrary());
        FAIL() << "the load succeeded";
    } catch (const MusicKitError& error) {
        EXPECT_EQ(error.kind(), MusicKitError::Kind::http);
        EXPECT_EQ(error.text(), "Apple Music answered with an error (HTTP 500).");
    }
    // A failed load leaves nothing indexed.
    EXPECT_EQ(service.indexedSongCount(), 0);
}

// Without the storefront there is no key: one made up would switch the account and delete the
// user's snapshot.
TEST_F(FixtureAccountTest, NoAccountKeyWithoutAStorefront)
{
    FixtureServer server({"--fail", "^/v1/me/storefront"});
    MusicService service(QUrl(server.baseUrl()), {});
    // A failing storefront gives no key, with or without a library.
    EXPECT_EQ(await(service.accountKey(std::nullopt)), std::nullopt);
    Library library;
    library.playlists = {Collection(ItemRef::library("p.a"), ItemKind::playlist, "P", "Playlist")};
    EXPECT_EQ(await(service.accountKey(library)), std::nullopt);
}

TEST_F(FixtureAccountTest, AccountKeyDigestsPlaylistsOrTheFirstFiftySongs)
{
    FixtureServer server;
    MusicService service(QUrl(server.baseUrl()), {});
    Library library;
    const auto song = [](std::string_view id) { return Track(ItemRef::library(id), "T", "A", "B", 1); };
    const auto playlist = [](std::string_view id) {
        return Collection(ItemRef::library(id), ItemKind::playlist, "P", "Playlist");
    };
    // An empty library has nothing to digest, so the key has no suffix.
    EXPECT_EQ(await(service.accountKey(library)), "am-us");

    // Two playlists a and b in either order digest "a\nb"; songs do not count then.
    library.playlists = {playlist("p.b"), playlist("p.a")};
    library.songs = {song("i.1")};
    const std::optional<std::string> withPlaylists = await(service.accountKey(library));
    // The digest is SHA-256 over the playlist ids sorted and joined by newlines, cut to its first
    // 6 bytes and printed as 12 hex characters. For example, p.b and p.a become "p.a\np.b".
    EXPECT_EQ(withPlaylists,
              "am-us-" +
                  QCryptographicHash::hash("p.a\np.b", QCryptographicHash::Sha256).left(6).toHex().toStdString());
    // With the reversed order and the songs removed the key is the same, which shows that the ids
    // are sorted and that songs are ignored while playlists exist.
    library.playlists = {playlist("p.a"), playlist("p.b")};
    library.songs.clear();
    EXPECT_EQ(await(service.accountKey(library)), withPlaylists);

    // Without playlists only the first 50 songs count, local ones among them by their place.
    library.playlists.clear();
    // Sixty library songs, i.100 to i.159, more than the 50 that count.
    for (int index = 0; index < 60; ++index) {
        library.songs.push_back(song("i." + std::to_string(100 + index)));
    }
    const std::optional<std::string> withSongs = await(service.accountKey(library));
    // Changing song 60 is outside the first 50, and swapping songs 0 and 1 changes only order;
    // neither changes the key.
    library.songs.back() = song("i.999");
    std::swap(library.songs[0], library.songs[1]);
    EXPECT_EQ(await(service.accountKey(library)), withSongs);
    // Once the first 50 songs are all local, no library id is left to digest and the key falls
    // back to "am-us", even though songs 50 to 59 are still library songs.
    for (int index = 0; index < 50; ++index) {
        library.songs[static_cast<std::size_t>(index)] =
            Track(ItemRef::local(Url::fromLocalPath("/m/" + std::to_string(index))), "T", "A", "B", 1);
    }
    EXPECT_EQ(await(service.accountKey(library)), "am-us");
}

TEST_F(FixtureAccountTest, HomeKeepsTheHalfThatLoaded)
{
    {
        // Each block uses a fresh server, the first with no fault and then one with each half of
        // Home failing.
        FixtureServer server;
        MusicService service(QUrl(server.baseUrl()), {});
        const HomeUpdate home = await(service.loadHome());
        ASSERT_TRUE(home.recentlyPlayed && home.recommendations);
        EXPECT_FALSE(home.recentlyPlayed->empty());
        EXPECT_LE(home.recentlyPlayed->size(), 20u);
        EXPECT_FALSE(home.recommendations->empty());
        EXPECT_LE(home.recommendations->size(), 20u);
        for (const Collection& entry : *home.recommendations) {
            EXPECT_TRUE(entry.ref().isCatalog());
            if (entry.kind() == ItemKind::station) {
                EXPECT_EQ(entry.subtitle(), "Station");
                // A station from Home can be queued directly.
                EXPECT_TRUE(await(service.queueSource(entry)));
            }
        }
    }
    {
        FixtureServer server({"--fail", "^/v1/me/recommendations"});
        MusicService service(QUrl(server.baseUrl()), {});
        const HomeUpdate home = await(service.loadHome());
        ASSERT_TRUE(home.recentlyPlayed);
        EXPECT_FALSE(home.recentlyPlayed->empty());
        // A failed recommendations request leaves that half absent while recently played still
        // loads.
        EXPECT_FALSE(home.recommendations);
    }
    {
        FixtureServer server({"--fail", "^/v1/me/recent/played"});
        MusicService service(QUrl(server.baseUrl()), {});
        const HomeUpdate home = await(service.loadHome());
        EXPECT_FALSE(home.recentlyPlayed);
        ASSERT_TRUE(home.recommendations);
        EXPECT_FALSE(home.recommendations->empty());
    }
}

TEST_F(FixtureAccountTest, CollectionTracksOfAlbumsArtistsAndPlaylists)
{
    FixtureServer server;
    MusicService service(QUrl(server.baseUrl()), {});
    const Library library = await(service.loadLibrary());
    ASSERT_FALSE(library.albums.empty());
    ASSERT_FALSE(library.artists.empty());
    ASSERT_FALSE(library.playlists.empty());

    const std::vector<Track> album = await(service.tracks(library.albums.front()));
    ASSERT_FALSE(album.empty());
    EXPECT_TRUE(album.front().ref().isLibrary());
    EXPECT_EQ(await(service.songs(album)).size(), album.size());

    // An artist's tracks are its top songs, which come from the catalog.
    const std::vector<Track> topSongs = await(service.tracks(library.artists.front()));
    for (const Track& track : topSongs) {
        EXPECT_TRUE(track.ref().isCatalog()) << "top songs are catalog songs even for a library artist";
    }

    const std::vector<Track> playlist = await(service.tracks(library.playlists.front()));
    EXPECT_FALSE(playlist.empty());
    for (const Track& track : playlist) {
        EXPECT_TRUE(track.ref().isLibrary());
    }

    // A station made here, not taken from a load, yields no tracks and no queue source.
    const Collection station(ItemRef::catalog("ra.1"), ItemKind::station, "Radio", "Station");
    EXPECT_TRUE(await(service.tracks(station)).empty());
    EXPECT_FALSE(await(service.queueSource(station)));

    // The album and artist of a library song are both looked up. The album comes back as a library
    // collection, and the artist carries the "Artist" subtitle.
    const std::optional<Collection> albumOfSong = await(service.albumOf(album.front()));
    ASSERT_TRUE(albumOfSong);
    EXPECT_EQ(albumOfSong->kind(), ItemKind::album);
    EXPECT_TRUE(albumOfSong->ref().isLibrary());
    const std::optional<Collection> artistOfSong = await(service.artistOf(album.front()));
    ASSERT_TRUE(artistOfSong);
    EXPECT_EQ(artistOfSong->subtitle(), "Artist");
}

} // namespace
} // namespace qf
