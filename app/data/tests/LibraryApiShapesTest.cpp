/*
 * Checks which library playlists decoded from web API JSON come out editable, and that the fixture
 * account's library loads with its read-only playlists marked. mappedPlaylist runs raw JSON
 * through MusicItemDecoder::playlist and then MusicService::collection, passing the decoded
 * playlist's own isLibrary flag, so each case tests decoding and mapping together.
 */
#include "app/data/MusicService.h"
#include "app/data/tests/ServiceTesting.h"
#include "platform/musickit/MusicItemDecoder.h"
#include "platform/musickit/MusicKitError.h"
#include "tests/support/FixtureServer.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::await;
using test::FixtureServer;

Collection mappedPlaylist(const char* json)
{
    const Playlist playlist = MusicItemDecoder::playlist(QJsonDocument::fromJson(json).object());
    return MusicService::collection(playlist, playlist.isLibrary);
}

// Library playlists as the web API documents them: "canEdit", no "playlistType".
TEST(LibraryPlaylistShapeTest, EditableOnlyWhenTheServiceSaysSo)
{
    // Each case pairs a playlist body with the editability it should get: a present canEdit
    // decides for plain library playlists, but an editorial type or a catalog playlist stays
    // read-only even when canEdit is true.
    const struct {
        const char* json;
        bool editable;
    } cases[] = {
        {R"({"id": "p.own", "type": "library-playlists", "attributes": {"name": "Mine", "canEdit": true}})", true},
        {R"({"id": "p.bought", "type": "library-playlists",
             "attributes": {"name": "Purchased Music", "canEdit": false, "hasCatalog": false}})",
         false},
        {R"({"id": "p.mix", "type": "library-playlists",
             "attributes": {"name": "Favourites Mix", "canEdit": false, "hasCatalog": true}})",
         false},
        // Without a word either way the playlist type decides, as for any other playlist.
        {R"({"id": "p.plain", "type": "library-playlists", "attributes": {"name": "Plain"}})", true},
        {R"({"id": "p.edit", "type": "library-playlists",
             "attributes": {"name": "Picked", "playlistType": "editorial", "canEdit": true}})",
         false},
        {R"({"id": "pl.1", "type": "playlists", "attributes": {"name": "Chill", "playlistType": "user-shared"}})",
         false},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(mappedPlaylist(example.json).isEditable(), example.editable) << example.json;
    }
    // A canEdit that is not a boolean makes the decoder throw MusicKitError instead of falling
    // back to the playlist type.
    EXPECT_THROW(mappedPlaylist(R"({"id": "p.x", "type": "library-playlists", "attributes": {"canEdit": "no"}})"),
                 MusicKitError);
}

TEST(LibraryPlaylistShapeTest, TheFixtureAccountsReadOnlyPlaylistsAreNotOfferedForAdding)
{
    test::useTestTokens();
    // A fixture server that generates 300 songs; the test relies only on its playlists: at least
    // four, all with library refs, and exactly two of them not editable.
    FixtureServer server({"--songs", "300"});
    MusicService service(QUrl(server.baseUrl()), {});

    const Library library = await(service.loadLibrary());

    ASSERT_GE(library.playlists.size(), 4u);
    std::size_t readOnly = 0;
    for (const Collection& playlist : library.playlists) {
        EXPECT_TRUE(playlist.ref().isLibrary());
        readOnly += playlist.isEditable() ? 0 : 1;
    }
    EXPECT_EQ(readOnly, 2u);
}

} // namespace
} // namespace qf
