/*
 * Runs the client's requests against one fixture server shared by the whole suite, started with
 * 250 songs and seed 7, so every test sees the same demo account. Each test's SetUp puts that
 * server's tokens into the environment and reloads them, and each test object gets its own client
 * on the server's base URL. The tests read the library page by page, filter by ids, follow
 * relationships, search, load home lists, fetch artwork, and write ratings and playlists. A
 * separate test starts one server per fault flag and checks which MusicKitError kind each becomes.
 */
#include "platform/musickit/MusicAPIClient.h"
#include "platform/musickit/MusicCatalogResourceRequest.h"
#include "platform/musickit/MusicCatalogSearchRequest.h"
#include "platform/musickit/MusicCatalogSearchSuggestionsRequest.h"
#include "platform/musickit/MusicDataRequest.h"
#include "platform/musickit/MusicKitError.h"
#include "platform/musickit/MusicLibraryRequest.h"
#include "platform/musickit/MusicPersonalRecommendationsRequest.h"
#include "platform/musickit/MusicRecentlyPlayedRequest.h"
#include "platform/musickit/MusicRelationships.h"
#include "platform/musickit/MusicTokens.h"
#include "tests/support/Await.h"
#include "tests/support/FixtureServer.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace qf {
namespace {

using test::await;

// The demo account of the fixture server, reached through the client as the music service will.
class FixtureAccountTest : public ::testing::Test {
protected:
    // Created once before the first test and deleted after the last. The client member reads
    // fixture->baseUrl() in its initializer, so no test object may be built before this runs.
    static void SetUpTestSuite() { fixture = new test::FixtureServer({"--songs", "250", "--seed", "7"}); }
    static void TearDownTestSuite()
    {
        delete fixture;
        fixture = nullptr;
    }

    void SetUp() override
    {
        qputenv("QUILLFERN_DEVELOPER_TOKEN", fixture->developerToken().toUtf8());
        qputenv("QUILLFERN_MUSIC_USER_TOKEN", fixture->userToken().toUtf8());
        MusicTokens::reload();
    }

    // Asks for the largest page, then follows nextBatch until hasNextBatch is false. The result of
    // nextBatch is dereferenced unchecked, so this relies on it holding a value whenever
    // hasNextBatch is true.
    template <typename Item> std::vector<Item> everything()
    {
        MusicLibraryRequest<Item> request;
        request.limit = 1000;
        MusicItemCollection<Item> batch = await(request.response(client));
        std::vector<Item> items = batch.items;
        while (batch.hasNextBatch()) {
            batch = *await(batch.nextBatch(client, 1000));
            items.insert(items.end(), batch.items.begin(), batch.items.end());
        }
        return items;
    }

    static test::FixtureServer* fixture;
    MusicAPIClient client{QUrl(fixture->baseUrl())};
};

test::FixtureServer* FixtureAccountTest::fixture = nullptr;

// The Content-Type header is set only when there is a body, so GET and DELETE go out without it.
MusicDataResponse send(MusicAPIClient& client, const QString& path, QByteArray method, QByteArray body = {})
{
    QNetworkRequest request(client.url(path));
    if (!body.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    }
    return await(MusicDataRequest{request, std::move(method), std::move(body)}.response(client));
}

TEST_F(FixtureAccountTest, LibraryReadsEveryPageOfEachType)
{
    const std::vector<Song> songs = everything<Song>();
    // The fixture was started with 250 songs, and the set of ids below must reach 250 too, so no
    // song appears twice across pages.
    ASSERT_EQ(songs.size(), 250u);
    std::set<QString> ids;
    for (const Song& song : songs) {
        ids.insert(song.id.rawValue);
        EXPECT_TRUE(song.isLibrary) << song.id.rawValue.toStdString();
        EXPECT_FALSE(song.title.isEmpty());
        EXPECT_TRUE(song.libraryAddedDate.has_value());
        EXPECT_TRUE(song.catalogID.has_value());
    }
    EXPECT_EQ(ids.size(), 250u);
    EXPECT_FALSE(everything<Album>().empty());
    EXPECT_FALSE(everything<Artist>().empty());
    const std::vector<Playlist> playlists = everything<Playlist>();
    ASSERT_FALSE(playlists.empty());
    EXPECT_TRUE(std::all_of(playlists.begin(), playlists.end(), [](const Playlist& p) { return p.isLibrary; }));

    // With pages of 100, the first batch holds 100 songs. One nextBatch of up to 1000 brings back
    // the remaining 150, continuing from songs[100].
    MusicLibraryRequest<Song> small;
    small.limit = 100;
    const MusicItemCollection<Song> first = await(small.response(client));
    ASSERT_EQ(first.items.size(), 100u);
    const auto rest = await(first.nextBatch(client, 1000));
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->items.size(), 150u);
    EXPECT_EQ(rest->items.front().id, songs[100].id);
}

TEST_F(FixtureAccountTest, IdFiltersFindLibraryAndCatalogItems)
{
    MusicLibraryRequest<Song> all;
    const std::vector<Song> songs = await(all.response(client)).items;
    ASSERT_GE(songs.size(), 4u);

    MusicLibraryRequest<Song> one;
    one.filterEqualTo(songs[2].id);
    EXPECT_EQ(await(one.response(client)).items, std::vector<Song>{songs[2]});
    MusicLibraryRequest<Song> some;
    // The unknown id in the middle is simply skipped. The check on found[0] shows the results
    // follow the order of the ids given: songs[3] first.
    some.filterMemberOf({songs[3].id, MusicItemID{"i.unknown"}, songs[1].id});
    const std::vector<Song> found = await(some.response(client)).items;
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].id, songs[3].id);
    MusicLibraryRequest<Song> none;
    none.filterEqualTo(MusicItemID{"i.unknown"});
    // An id that matches nothing gives an empty list, not an error.
    EXPECT_TRUE(await(none.response(client)).items.empty());

    // The same holds in the catalog: the unknown id is dropped and the order of the ids is kept.
    // The catalog copy carries the library title and, unlike the library copy, is not a library
    // item.
    const auto catalog = await(MusicCatalogResourceRequest<Song>::memberOf(
                                   {*songs[0].catalogID, MusicItemID{"999999999"}, *songs[1].catalogID})
                                   .response(client));
    ASSERT_EQ(catalog.items.size(), 2u);
    EXPECT_EQ(catalog.items[0].id, *songs[0].catalogID);
    EXPECT_FALSE(catalog.items[0].isLibrary);
    EXPECT_EQ(catalog.items[0].title, songs[0].title);
    EXPECT_TRUE(catalog.items[0].previewURL.has_value());
}

TEST_F(FixtureAccountTest, RelationshipsOfLibraryAndCatalogItems)
{
    MusicLibraryRequest<Song> request;
    const Song librarySong = await(request.response(client)).items.at(0);
    // A library song leads to a library album whose tracks include that song, and to one library
    // artist.
    const std::vector<Album> libraryAlbums = await(MusicRelationships::albums(client, librarySong));
    ASSERT_EQ(libraryAlbums.size(), 1u);
    EXPECT_TRUE(libraryAlbums[0].isLibrary);
    EXPECT_EQ(libraryAlbums[0].title, librarySong.albumTitle);
    const std::vector<MusicTrack> libraryTracks = await(MusicRelationships::tracks(client, libraryAlbums[0]));
    EXPECT_TRUE(std::any_of(libraryTracks.begin(), libraryTracks.end(),
                            [&](const MusicTrack& track) { return std::get<Song>(track).id == librarySong.id; }));
    const std::vector<Artist> libraryArtists = await(MusicRelationships::artists(client, librarySong));
    ASSERT_EQ(libraryArtists.size(), 1u);
    EXPECT_TRUE(libraryArtists[0].isLibrary);

    const Song catalogSong =
        await(MusicCatalogResourceRequest<Song>::equalTo(*librarySong.catalogID).response(client)).items.at(0);
    // A catalog song leads to catalog relationships, and its artist's top songs number at most 20.
    const std::vector<Album> albums = await(MusicRelationships::albums(client, catalogSong));
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_FALSE(albums[0].isLibrary);
    const std::vector<MusicTrack> tracks = await(MusicRelationships::tracks(client, albums[0]));
    EXPECT_TRUE(std::any_of(tracks.begin(), tracks.end(),
                            [&](const MusicTrack& track) { return std::get<Song>(track).id == catalogSong.id; }));
    const std::vector<Artist> artists = await(MusicRelationships::artists(client, catalogSong));
    ASSERT_EQ(artists.size(), 1u);
    const std::vector<Song> top = await(MusicRelationships::topSongs(client, artists[0]));
    EXPECT_LE(top.size(), 20u);
    // A library artist's top songs are those of its catalog artist.
    EXPECT_EQ(await(MusicRelationships::topSongs(client, libraryArtists[0])), top);

    MusicLibraryRequest<Playlist> playlists;
    const Playlist playlist = await(playlists.response(client)).items.at(0);
    // A library playlist's tracks are all library songs.
    for (const MusicTrack& track : await(MusicRelationships::tracks(client, playlist))) {
        EXPECT_TRUE(std::get<Song>(track).isLibrary);
    }
}

TEST_F(FixtureAccountTest, SearchAndSuggestions)
{
    MusicLibraryRequest<Song> request;
    const Song song = await(request.response(client)).items.at(0);
    // The search uses a library song's title, and the limit of 10 caps both songs and albums.
    // Search results come from the catalog, so none is a library item.
    const auto results = await(MusicCatalogSearchRequest{song.title, 10}.response(client));
    ASSERT_FALSE(results.songs.empty());
    EXPECT_LE(results.songs.size(), 10u);
    EXPECT_LE(results.albums.size(), 10u);
    EXPECT_TRUE(std::none_of(results.songs.begin(), results.songs.end(), [](const Song& s) { return s.isLibrary; }));

    // Suggestions for the first three letters of the title must carry a non-empty term and at most
    // 5 top results.
    const auto suggestions = await(MusicCatalogSearchSuggestionsRequest{song.title.left(3), 5}.response(client));
    EXPECT_FALSE(suggestions.suggestions.empty());
    EXPECT_FALSE(suggestions.suggestions[0].searchTerm.isEmpty());
    EXPECT_FALSE(suggestions.topResults.empty());
    EXPECT_LE(suggestions.topResults.size(), 5u);

    // A term that matches nothing yields a Response equal to a default-built one, not an error.
    const auto nothing = await(MusicCatalogSearchRequest{"zzqqxxj-nothing", 10}.response(client));
    EXPECT_EQ(nothing, MusicCatalogSearchRequest::Response{});
}

TEST_F(FixtureAccountTest, HomeRequests)
{
    // Recently played stays within defaultLimit and holds only albums, playlists and stations.
    const std::vector<MusicItem> recent = await(MusicRecentlyPlayedRequest{}.response(client));
    ASSERT_FALSE(recent.empty());
    EXPECT_LE(recent.size(), static_cast<std::size_t>(MusicRecentlyPlayedRequest::defaultLimit));
    for (const MusicItem& item : recent) {
        EXPECT_TRUE(std::holds_alternative<Album>(item) || std::holds_alternative<Playlist>(item) ||
                    std::holds_alternative<Station>(item));
    }
    const auto groups = await(MusicPersonalRecommendationsRequest{}.response(client));
    ASSERT_FALSE(groups.empty());
    EXPECT_FALSE(groups[0].title.isEmpty());
    EXPECT_FALSE(groups[0].items.empty());
}

TEST_F(FixtureAccountTest, ArtworkAndPreviewAddressesLoad)
{
    MusicLibraryRequest<Song> request;
    const Song song = await(request.response(client)).items.at(0);
    ASSERT_TRUE(song.artwork);
    EXPECT_TRUE(song.artwork->backgroundColor.has_value());
    EXPECT_TRUE(song.artwork->primaryTextColor.has_value());
    // url(64, 48) puts the size into the path as "64x48.png".
    const std::optional<QUrl> url = song.artwork->url(64, 48);
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->path().endsWith("/64x48.png"));

    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> image(network.get(QNetworkRequest(*url)));
    // co_await on the reply waits until it has finished, so its status and body can be read below.
    await([&]() -> QCoro::Task<bool> {
        co_await image.get();
        co_return true;
    }());
    EXPECT_EQ(image->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_TRUE(image->readAll().startsWith("\x89PNG"));
}

TEST_F(FixtureAccountTest, DataRequestsWriteRatingsAndPlaylists)
{
    MusicLibraryRequest<Song> request;
    const std::vector<Song> songs = await(request.response(client)).items;
    const QString rating = "/v1/me/ratings/songs/" + songs.at(0).catalogID->rawValue;
    // A rating is written, read back with value 1, deleted, and then reads as 404. The status /
    // 100 checks accept any 2xx code.
    EXPECT_EQ(send(client, rating, "PUT", R"({"type":"rating","attributes":{"value":1}})").statusCode, 200);
    const MusicDataResponse loved = send(client, rating, "GET");
    EXPECT_EQ(loved.statusCode, 200);
    EXPECT_EQ(QJsonDocument::fromJson(loved.data)["data"][0]["attributes"]["value"].toInt(), 1);
    EXPECT_EQ(send(client, rating, "DELETE").statusCode / 100, 2);
    EXPECT_EQ(send(client, rating, "GET").statusCode, 404);

    // A playlist is created holding one library song, then a catalog song is added to it, so the
    // lookup below must find two tracks.
    const MusicDataResponse created =
        send(client, "/v1/me/library/playlists", "POST",
             R"({"attributes":{"name":"Evening"},"relationships":{"tracks":{"data":[{"id":")" +
                 songs.at(1).id.rawValue.toUtf8() + R"(","type":"library-songs"}]}}})");
    EXPECT_EQ(created.statusCode, 201);
    const QString id = QJsonDocument::fromJson(created.data)["data"][0]["id"].toString();
    ASSERT_FALSE(id.isEmpty());
    const MusicDataResponse added =
        send(client, "/v1/me/library/playlists/" + id + "/tracks", "POST",
             R"({"data":[{"id":")" + songs.at(0).catalogID->rawValue.toUtf8() + R"(","type":"songs"}]})");
    EXPECT_EQ(added.statusCode / 100, 2);

    MusicLibraryRequest<Playlist> lookup;
    lookup.filterEqualTo(MusicItemID{id});
    const std::vector<Playlist> playlists = await(lookup.response(client)).items;
    ASSERT_EQ(playlists.size(), 1u);
    EXPECT_EQ(playlists[0].name, "Evening");
    EXPECT_EQ(await(MusicRelationships::tracks(client, playlists[0])).size(), 2u);
}

TEST_F(FixtureAccountTest, WrongTokensAreRefused)
{
    // Only the user token is replaced; the developer token stays as SetUp left it.
    qputenv("QUILLFERN_MUSIC_USER_TOKEN", "someone-else");
    MusicTokens::reload();
    try {
        await(MusicDataRequest::currentCountryCode(client));
        ADD_FAILURE() << "no error";
    } catch (const MusicKitError& error) {
        EXPECT_EQ(error.kind(), MusicKitError::Kind::notAuthorized);
        EXPECT_EQ(error.status(), 401);
        // The refused token must not appear in the error text.
        EXPECT_FALSE(error.text().contains("someone-else"));
    }
}

TEST(FixtureFaultTest, InjectedFaultsBecomeTypedErrors)
{
    struct Case {
        QStringList arguments;
        MusicKitError::Kind kind;
    };
    // Each flag makes the storefront path fail a different way. A 503 counts as a plain http
    // error, while a 403 counts as notAuthorized like the 401 above.
    const Case cases[] = {
        {{"--fail", "/v1/me/storefront"}, MusicKitError::Kind::http},
        {{"--status", "/v1/me/storefront=503"}, MusicKitError::Kind::http},
        {{"--status", "/v1/me/storefront=403"}, MusicKitError::Kind::notAuthorized},
        {{"--malformed", "/v1/me/storefront"}, MusicKitError::Kind::malformed},
        {{"--redirect", "/v1/me/storefront=http://127.0.0.1:9/v1/me/storefront"}, MusicKitError::Kind::redirect},
        {{"--delay-ms", "/v1/me/storefront=5000"}, MusicKitError::Kind::timeout},
    };
    for (const Case& fault : cases) {
        test::FixtureServer server(fault.arguments);
        qputenv("QUILLFERN_DEVELOPER_TOKEN", server.developerToken().toUtf8());
        qputenv("QUILLFERN_MUSIC_USER_TOKEN", server.userToken().toUtf8());
        MusicTokens::reload();
        MusicAPIClient::Limits limits;
        // Short only where the server is told to be slow, so a busy machine fails no other case.
        if (fault.kind == MusicKitError::Kind::timeout) {
            // The server waits 5000 ms on this path, so a 1000 ms client timeout always runs out
            // first.
            limits.timeout = std::chrono::milliseconds(1000);
        }
        MusicAPIClient client(QUrl(server.baseUrl()), limits);
        try {
            await(MusicDataRequest::currentCountryCode(client));
            ADD_FAILURE() << fault.arguments.join(' ').toStdString();
        } catch (const MusicKitError& error) {
            EXPECT_EQ(error.kind(), fault.kind) << fault.arguments.join(' ').toStdString() << ": " << error.what();
        }
    }
}

} // namespace
} // namespace qf
