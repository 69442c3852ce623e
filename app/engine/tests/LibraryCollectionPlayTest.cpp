#include "app/data/MusicService.h"
#include "app/engine/MusicKitEngine.h"
#include "app/engine/tests/EngineFixtures.h"
#include "platform/audio/ManualAudioOutput.h"
#include "platform/musickit/ManualPlayerClock.h"
#include "platform/musickit/MusicAPIClient.h"
#include "platform/musickit/MusicTokens.h"
#include "tests/support/FixtureServer.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using namespace qf::testing;

// A whole library playlist ("p." ids, which look like no library id) played through the real service
// against the fixture account: its tracks come from the library, not from a catalog lookup.
TEST(LibraryCollectionPlayTest, AWholeLibraryPlaylistPlaysItsTracks)
{
    qputenv("QUILLFERN_DEVELOPER_TOKEN", "demo-developer-token");
    qputenv("QUILLFERN_MUSIC_USER_TOKEN", "demo-user-token");
    MusicTokens::reload();
    test::FixtureServer server({"--songs", "300"});
    auto service = std::make_shared<MusicService>(QUrl(server.baseUrl()), MusicService::LocalItems{});
    const Library library = QCoro::waitFor(service->loadLibrary());
    std::optional<Collection> playlist;
    std::vector<Track> expected;
    for (const Collection& candidate : library.playlists) {
        expected = QCoro::waitFor(service->tracks(candidate));
        if (!expected.empty()) {
            playlist = candidate;
            break;
        }
    }
    ASSERT_TRUE(playlist);
    ASSERT_TRUE(playlist->ref().isLibrary());

    ApplicationMusicPlayer::Options playerOptions;
    playerOptions.audioOutput = std::make_shared<ManualAudioOutput>();
    // The preparation fetches the first song's catalog preview, from the same account.
    playerOptions.catalogClient = std::make_shared<MusicAPIClient>(QUrl(server.baseUrl()));
    playerOptions.containerLoader = MusicKitEngine::containerLoader(service);
    ManualPlayer player(playerOptions);
    auto engine = std::make_shared<MusicKitEngine>(service, player.engineOptions());
    server.clearRequests();

    const EngineReport loaded = perform(*engine, EngineCommand::LoadCollection{*playlist, false});

    // Loading, not playing: the test's output has rendered nothing, so nothing has been heard yet.
    EXPECT_EQ(loaded.status, PlaybackStatus::loading);
    ASSERT_TRUE(loaded.current);
    EXPECT_EQ(loaded.current->ref(), expected.front().ref());
    EXPECT_EQ(player.player.queue().entries().size(), expected.size());
    for (const auto& request : server.requests()) {
        EXPECT_FALSE(request.path.startsWith("/v1/catalog/") && request.path.contains("/playlists"))
            << request.path.toStdString();
    }
}

} // namespace
} // namespace qf
