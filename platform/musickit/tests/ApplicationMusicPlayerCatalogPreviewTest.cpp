/*
 * Tests that an ApplicationMusicPlayer plays library songs, which carry no preview URL of their
 * own, through the previews of the catalog songs they name, all served by a fixture server. Each
 * case first calls start() for a fresh server, tokens, client and player, then librarySongs() to
 * fetch songs and clear the request log, so catalogLookups() sees only the player's catalog
 * requests. Audio is pulled through a manual output while the manual clock stays at zero, so the
 * playback position moves only as audio is rendered. The cases cover one batched lookup per run,
 * splitting past 300 ids, and failures when no preview can be had.
 */
#include "platform/audio/ManualAudioOutput.h"
#include "platform/audio/tests/RenderLoop.h"
#include "platform/musickit/ApplicationMusicPlayer.h"
#include "platform/musickit/ManualPlayerClock.h"
#include "platform/musickit/MusicAPIClient.h"
#include "platform/musickit/MusicLibraryRequest.h"
#include "platform/musickit/MusicTokens.h"
#include "tests/support/Await.h"
#include "tests/support/FixtureServer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qf {
namespace {

using test::await;
using Status = MusicPlayerState::PlaybackStatus;

// Library songs of the fixture account carry no preview of their own; the player borrows the
// preview of the catalog song each one names.
class ApplicationMusicPlayerCatalogPreviewTest : public ::testing::Test {
protected:
    // A fresh account for each case, so its request log holds that case's requests only.
    void start(const QStringList& faults = {})
    {
        // Drops the previous case's player first, so it is destroyed while the server its client
        // talks to still exists.
        player.reset();
        // 320 songs is enough for the 301-song case; the fixed seed keeps the fixture's songs the
        // same on every run, and any fault flags are appended.
        fixture = std::make_unique<test::FixtureServer>(QStringList{"--songs", "320", "--seed", "3"} + faults);
        qputenv("QUILLFERN_DEVELOPER_TOKEN", fixture->developerToken().toUtf8());
        qputenv("QUILLFERN_MUSIC_USER_TOKEN", fixture->userToken().toUtf8());
        // The tokens are read from the environment, so the reload must come after both variables
        // are set.
        MusicTokens::reload();
        client = std::make_shared<MusicAPIClient>(QUrl(fixture->baseUrl()));
        ApplicationMusicPlayer::Options options;
        options.clock = clock;
        options.audioOutput = output;
        options.catalogClient = client;
        player = std::make_unique<ApplicationMusicPlayer>(std::move(options));
    }

    std::vector<ApplicationMusicPlayer::QueueItem> librarySongs(int count)
    {
        MusicLibraryRequest<Song> request;
        request.limit = count;
        const std::vector<Song> songs = await(request.response(*client)).items;
        // Forgets the library listing request, so later lookups counted by catalogLookups() are
        // the player's alone.
        fixture->clearRequests();
        // Each Song becomes a queue item through the vector's range constructor.
        return {songs.begin(), songs.end()};
    }

    // The ids each catalog song lookup asked for.
    std::vector<QStringList> catalogLookups() const
    {
        std::vector<QStringList> lookups;
        for (const auto& request : fixture->requests()) {
            if (request.path == QLatin1String("/v1/catalog/us/songs")) {
                // The ids travel comma-separated in one query item, so "1,2,3" gives a list of
                // three ids.
                lookups.push_back(request.query.queryItemValue(QStringLiteral("ids")).split(QLatin1Char(',')));
            }
        }
        return lookups;
    }

    QString currentTitle() const
    {
        const auto entry = player->queue().currentEntry();
        return entry ? entry->title : QString();
    }

    // Renders audio until `done` holds, within a generous limit, noting the loudest sample.
    template <typename Done> bool renderUntil(Done done)
    {
        // The callback sees every rendered block, so loudest holds the peak over the whole wait.
        return testing::renderUntil(*output, done, std::chrono::seconds(60), [this](const auto& channels) {
            for (const auto& channel : channels) {
                for (float sample : channel) {
                    loudest = std::max(loudest, std::abs(sample));
                }
            }
        });
    }

    std::unique_ptr<test::FixtureServer> fixture;
    std::shared_ptr<MusicAPIClient> client;
    std::shared_ptr<ManualPlayerClock> clock = std::make_shared<ManualPlayerClock>();
    std::shared_ptr<ManualAudioOutput> output = std::make_shared<ManualAudioOutput>();
    std::unique_ptr<ApplicationMusicPlayer> player;
    // Cases set this back to zero before the stretch of audio they want to measure.
    float loudest = 0;
};

TEST_F(ApplicationMusicPlayerCatalogPreviewTest, LibrarySongsPlayTheirCatalogPreviewsAfterOneLookupForTheRun)
{
    start();
    const auto songs = librarySongs(3);
    QStringList catalogIDs;
    for (const auto& item : songs) {
        const Song& song = std::get<Song>(item);
        ASSERT_TRUE(song.isLibrary);
        ASSERT_FALSE(song.previewURL.has_value());
        ASSERT_TRUE(song.catalogID.has_value());
        catalogIDs.append(song.catalogID->rawValue);
    }

    player->setQueue(songs);
    await(player->play());
    // Past the preview's half-second fade-in; the audio, not the clock, moves the position.
    ASSERT_TRUE(renderUntil([&] { return player->playbackTime() >= 0.75; }));
    EXPECT_GT(loudest, 0.05f);
    // The clock never moved, which shows the audio alone advanced the position.
    EXPECT_EQ(clock->now(), 0);

    await(player->skipToNextEntry());
    loudest = 0;
    ASSERT_TRUE(renderUntil([&] { return player->playbackTime() >= 0.75; }));
    EXPECT_EQ(currentTitle(), std::get<Song>(songs[1]).title);
    EXPECT_GT(loudest, 0.05f);
    EXPECT_EQ(player->state().playbackStatus(), Status::playing);

    // One lookup naming all three catalog ids, made for the run and not one per song.
    EXPECT_EQ(catalogLookups(), std::vector<QStringList>{catalogIDs});
}

TEST_F(ApplicationMusicPlayerCatalogPreviewTest, ARunIsSplitOnlyWhenItNamesMoreSongsThanOneLookupMay)
{
    const struct {
        int songs;
        std::vector<qsizetype> idsPerLookup;
    } cases[] = {{300, {300}}, {301, {300, 1}}};
    for (const auto& example : cases) {
        SCOPED_TRACE(example.songs);
        start();
        // Each pass calls start() again, so the request log holds this pass's lookups only.
        player->setQueue(librarySongs(example.songs));
        await(player->play());
        // The first entry's preview sounds once every part of the lookup has answered.
        ASSERT_TRUE(renderUntil([&] { return player->playbackTime() > 0; }));
        std::vector<qsizetype> idsPerLookup;
        for (const QStringList& ids : catalogLookups()) {
            idsPerLookup.push_back(ids.size());
        }
        EXPECT_EQ(idsPerLookup, example.idsPerLookup);
    }
}

TEST_F(ApplicationMusicPlayerCatalogPreviewTest, WithoutACatalogPreviewEachSongFailsNamingWhyAndTheQueueMovesOn)
{
    const QString noPreview = "Apple Music offers no preview for it";
    const QString notLookedUp = "its preview could not be looked up in the catalog";
    const struct {
        const char* name;
        QStringList faults;
        void (*change)(Song&);
        std::size_t lookups;
        QString reason;
    } cases[] = {
        {"no catalog id", {}, [](Song& song) { song.catalogID.reset(); }, 0, noPreview},
        {"unknown to the catalog", {}, [](Song& song) { song.catalogID = MusicItemID{"999999999"}; }, 1, noPreview},
        {"failed lookup", {"--fail", "/v1/catalog/"}, [](Song&) {}, 1, notLookedUp},
        {"malformed lookup", {"--malformed", "/v1/catalog/"}, [](Song&) {}, 1, notLookedUp},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        start(example.faults);
        auto songs = librarySongs(2);
        for (auto& item : songs) {
            example.change(std::get<Song>(item));
        }
        std::vector<ApplicationMusicPlayer::Failure> failures;
        QObject::connect(player.get(), &ApplicationMusicPlayer::failed,
                         [&failures](const ApplicationMusicPlayer::Failure& failure) { failures.push_back(failure); });
        player->setQueue(songs);
        await(player->play());
        // Waits until both songs have failed, rendering meanwhile so the player can move through
        // the queue.
        ASSERT_TRUE(renderUntil([&] { return failures.size() == 2; }));
        for (std::size_t i = 0; i < failures.size(); ++i) {
            EXPECT_EQ(failures[i].title, std::get<Song>(songs[i]).title);
            EXPECT_EQ(failures[i].reason, example.reason);
            EXPECT_FALSE(failures[i].stoppedPlaying);
        }
        // Two failures are no run yet: the queue moved on past both and ran out.
        EXPECT_FALSE(player->queue().currentEntry().has_value());
        EXPECT_EQ(player->state().playbackStatus(), Status::stopped);
        EXPECT_EQ(player->playbackTime(), 0);
        EXPECT_EQ(catalogLookups().size(), example.lookups);
    }
    // Read after all four cases: none of them ever produced a sample above silence.
    EXPECT_EQ(loudest, 0);
}

} // namespace
} // namespace qf
