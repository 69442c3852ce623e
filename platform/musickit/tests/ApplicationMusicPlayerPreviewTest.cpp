#include "platform/audio/AudioBackendLoader.h"
#include "platform/audio/ManualAudioOutput.h"
#include "platform/audio/tests/RenderLoop.h"
#include "platform/musickit/ApplicationMusicPlayer.h"
#include "platform/musickit/ManualPlayerClock.h"
#include "tests/support/Await.h"
#include "tests/support/EndlessServer.h"

#include <QSignalSpy>

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace qf {
namespace {

using test::await;

// A mono 16-bit WAV file of a 440 Hz tone.
std::string toneWav(double seconds)
{
    const int rate = 44100;
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::string wav;
    auto put = [&wav](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            wav.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        }
    };
    wav += "RIFF";
    put(36 + frames * 2, 4);
    wav += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    wav += "data";
    put(frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        auto sample = static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * 440 * i / rate));
        put(static_cast<std::uint16_t>(sample), 2);
    }
    return wav;
}

class PreviewServer {
public:
    PreviewServer()
    {
        server_.Get("/previews/tone.wav", [this](const httplib::Request&, httplib::Response& response) {
            ++tones_;
            response.set_content(toneWav(0.5), "audio/wav");
        });
        server_.Get("/previews/huge.wav", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(21 * 1024 * 1024, '\0'), "audio/wav");
        });
        server_.Get("/previews/noise.wav", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("this is not audio", "audio/wav");
        });
        // Port 1 on the loopback interface: nothing listens there, so the connection is refused.
        server_.Get("/previews/moved.wav", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("http://127.0.0.1:1/previews/tone.wav");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~PreviewServer() { stop(); }

    // Nothing answers on the port afterwards.
    void stop()
    {
        server_.stop();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    QUrl url(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path)); }
    int tonesServed() const { return tones_.load(); }

private:
    httplib::Server server_;
    int port_ = 0;
    std::atomic<int> tones_{0};
    std::thread thread_;
};

Song song(const QString& id, double duration, std::optional<QUrl> preview)
{
    Song song;
    song.id = {id};
    song.title = id;
    song.duration = duration;
    song.previewURL = std::move(preview);
    return song;
}

QString currentId(const ApplicationMusicPlayer& player)
{
    auto entry = player.queue().currentEntry();
    return entry ? std::get<Song>(entry->item).id.rawValue : QString();
}

class ApplicationMusicPlayerPreviewTest : public ::testing::Test {
protected:
    ApplicationMusicPlayerPreviewTest() : player(options())
    {
        QObject::connect(&player, &ApplicationMusicPlayer::failed,
                         [this](const ApplicationMusicPlayer::Failure& failure) { failures.push_back(failure); });
    }

    ApplicationMusicPlayer::Options options()
    {
        ApplicationMusicPlayer::Options options;
        options.clock = clock;
        options.audioOutput = output;
        return options;
    }

    // Renders audio until `done` holds, within a generous limit, noting the loudest sample.
    template <typename Done> bool renderUntil(Done done)
    {
        return testing::renderUntil(*output, done, std::chrono::seconds(60), [this](const auto& channels) {
            for (const auto& channel : channels) {
                for (float sample : channel) {
                    loudest = std::max(loudest, std::abs(sample));
                }
            }
        });
    }

    PreviewServer server;
    std::shared_ptr<ManualPlayerClock> clock = std::make_shared<ManualPlayerClock>();
    std::shared_ptr<ManualAudioOutput> output = std::make_shared<ManualAudioOutput>();
    ApplicationMusicPlayer player;
    std::vector<ApplicationMusicPlayer::Failure> failures;
    float loudest = 0;
};

TEST_F(ApplicationMusicPlayerPreviewTest, PlaysThePreviewThroughTheAudioLayerThenMovesOn)
{
    player.setQueue({song("a", 30, server.url("/previews/tone.wav")), song("b", 5, std::nullopt)});
    QSignalSpy lengthKnown(&player, &ApplicationMusicPlayer::playbackDurationChanged);
    await(player.play());
    EXPECT_EQ(player.playbackDuration(), 0.0);

    // The preview's own length, not the clock or the song's, decides when the entry ends.
    ASSERT_TRUE(renderUntil([&] { return player.playbackTime() >= 0.25; }));
    EXPECT_EQ(currentId(player), "a");
    EXPECT_EQ(lengthKnown.count(), 1);
    EXPECT_NEAR(player.playbackDuration().value_or(0), 0.5, 0.01);
    EXPECT_GT(loudest, 0.3f);
    EXPECT_TRUE(failures.empty());
    // "b" has no preview: it fails as it comes up, and the queue runs out.
    ASSERT_TRUE(renderUntil([&] { return !player.queue().currentEntry().has_value(); }));
    EXPECT_EQ(clock->now(), 0);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].title, "b");
    EXPECT_EQ(failures[0].reason, "Apple Music offers no preview for it");
    EXPECT_EQ(player.state().playbackStatus(), MusicPlayerState::PlaybackStatus::stopped);
}

// Preparing fetches and opens the current entry's preview, and no other, so a prepared play needs
// no network: it sounds with the server gone. The output still waits for play().
TEST_F(ApplicationMusicPlayerPreviewTest, APreparedEntryPlaysWithTheServerGoneAndHeldNoOutputBefore)
{
    const QUrl tone = server.url("/previews/tone.wav");
    player.setQueue({song("a", 30, tone), song("b", 30, tone)});
    await(player.prepareToPlay());
    EXPECT_EQ(server.tonesServed(), 1);
    EXPECT_NEAR(player.playbackDuration().value_or(0), 0.5, 0.01);
    EXPECT_EQ(output->configureCount(), 0);
    EXPECT_EQ(player.state().playbackStatus(), MusicPlayerState::PlaybackStatus::paused);

    server.stop();
    await(player.play());
    EXPECT_EQ(output->configureCount(), 1);
    ASSERT_TRUE(renderUntil([&] { return player.isAudible() && player.playbackTime() >= 0.25; }));
    EXPECT_EQ(currentId(player), "a");
    EXPECT_GT(loudest, 0.3f);
    EXPECT_TRUE(failures.empty());
}

// As at a launch, where nothing has loaded the audio module yet, preparing opens the preview it
// downloaded: it is ready to play when the preparation ends. The case runs in a process of its
// own, since every other test here has loaded the module before it prepares.
TEST(ApplicationMusicPlayerPreviewDeathTest, PreparingOpensTheDownloadedPreviewBeforeTheAudioModuleIsLoaded)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto prepare = [] {
        if (AudioBackendLoader::isLoaded()) {
            std::_Exit(2);
        }
        PreviewServer server;
        ApplicationMusicPlayer::Options options;
        options.clock = std::make_shared<ManualPlayerClock>();
        options.audioOutput = std::make_shared<ManualAudioOutput>();
        ApplicationMusicPlayer player(options);
        player.setQueue({song("a", 30, server.url("/previews/tone.wav"))});
        await(player.prepareToPlay());
        std::_Exit(player.playbackDuration().value_or(0) > 0.4 ? 0 : 1);
    };
    EXPECT_EXIT(prepare(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ApplicationMusicPlayerPreviewTest, PausingAndSeekingMoveThePreview)
{
    player.setQueue({song("a", 30, server.url("/previews/tone.wav"))});
    await(player.play());
    ASSERT_TRUE(renderUntil([&] { return player.playbackTime() >= 0.1; }));
    player.pause();
    double paused = player.playbackTime();
    renderUntil([n = 0]() mutable { return ++n > 20; });
    EXPECT_EQ(player.playbackTime(), paused);

    player.setPlaybackTime(0.4);
    await(player.play());
    ASSERT_TRUE(renderUntil([&] { return !player.queue().currentEntry().has_value(); }));
}

// An entry that ends under repeat one plays again from its start, heard each time; under repeat
// all the queue of previews wraps round to its first entry.
TEST_F(ApplicationMusicPlayerPreviewTest, RepeatPlaysPreviewsAgainAudibly)
{
    const QUrl tone = server.url("/previews/tone.wav");
    const struct {
        MusicPlayerState::RepeatMode mode;
        std::vector<QString> heard;
    } cases[] = {
        {MusicPlayerState::RepeatMode::one, {"a", "a", "a"}},
        {MusicPlayerState::RepeatMode::all, {"a", "b", "a"}},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(static_cast<int>(example.mode));
        player.state().setRepeatMode(example.mode);
        player.setQueue({song("a", 30, tone), song("b", 30, tone)});
        await(player.play());
        for (std::size_t round = 0; round < example.heard.size(); ++round) {
            SCOPED_TRACE(round);
            loudest = 0;
            // Heard from its start: past the middle of the preview, loud, and the entry expected.
            ASSERT_TRUE(renderUntil([&] { return player.isAudible() && player.playbackTime() >= 0.3; }));
            EXPECT_EQ(currentId(player), example.heard[round]);
            EXPECT_GT(loudest, 0.3f);
            EXPECT_EQ(player.state().playbackStatus(), MusicPlayerState::PlaybackStatus::playing);
            // On to the end of the preview, where the entry repeats or the queue moves on.
            ASSERT_TRUE(renderUntil([&] { return player.playbackTime() < 0.2; }));
        }
        EXPECT_TRUE(failures.empty());
    }
}

TEST_F(ApplicationMusicPlayerPreviewTest, AnEntryWhosePreviewCannotPlayFailsNamingWhyAndTheQueueMovesOn)
{
    test::EndlessServer endless;
    const struct {
        QUrl preview;
        QString reason;
    } cases[] = {
        {QUrl(endless.url("/previews/endless.wav")), "its preview is larger than a preview can be"},
        {server.url("/previews/missing.wav"), "the preview download was refused (HTTP 404)"},
        {server.url("/previews/huge.wav"), "its preview is larger than a preview can be"},
        {server.url("/previews/noise.wav"), "its preview is not audio that can be decoded"},
        {server.url("/previews/moved.wav"), "the preview could not be downloaded: Connection refused"},
        {QUrl("file:///etc/hostname"), "its preview address cannot be fetched"},
        {QUrl("ftp://127.0.0.1/tone.wav"), "its preview address cannot be fetched"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.preview.toString().toStdString());
        failures.clear();
        player.setQueue({song("a", 3, example.preview), song("b", 30, server.url("/previews/tone.wav"))});
        await(player.play());
        ASSERT_TRUE(renderUntil([&] { return !failures.empty(); }));
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].title, "a");
        EXPECT_EQ(failures[0].reason, example.reason);
        EXPECT_FALSE(failures[0].stoppedPlaying);
        // The next entry plays as if the failed one had ended, and its audio is heard.
        EXPECT_EQ(currentId(player), "b");
        EXPECT_EQ(player.state().playbackStatus(), MusicPlayerState::PlaybackStatus::playing);
        loudest = 0;
        ASSERT_TRUE(renderUntil([&] { return player.playbackTime() >= 0.1; }));
        EXPECT_GT(loudest, 0.3f);
    }
    EXPECT_EQ(clock->now(), 0);
    // The endless preview's connection closed when it was refused.
    ASSERT_TRUE(endless.waitForEnd());
    EXPECT_TRUE(endless.closedByClient());
    EXPECT_LT(endless.bytesSent(), test::EndlessServer::readOnBytes);
}

TEST_F(ApplicationMusicPlayerPreviewTest, ARunOfFailuresPausesOnItsLastEntryAndPlayTriesItAgain)
{
    const QUrl missing = server.url("/previews/missing.wav");
    player.setQueue({song("a", 3, missing), song("b", 3, std::nullopt), song("c", 3, missing), song("d", 3, missing),
                     song("e", 3, missing)});
    await(player.play());
    ASSERT_TRUE(renderUntil([&] { return failures.size() == 3; }));
    renderUntil([n = 0]() mutable { return ++n > 20; });
    ASSERT_EQ(failures.size(), std::size_t{ApplicationMusicPlayer::failuresInARow});
    EXPECT_EQ(failures[0].title, "a");
    EXPECT_EQ(failures[1].title, "b");
    EXPECT_EQ(failures[2].title, "c");
    EXPECT_FALSE(failures[1].stoppedPlaying);
    EXPECT_TRUE(failures[2].stoppedPlaying);
    EXPECT_EQ(currentId(player), "c");
    EXPECT_EQ(player.state().playbackStatus(), MusicPlayerState::PlaybackStatus::paused);
    EXPECT_EQ(player.playbackTime(), 0);

    // Playing again tries the entry again and starts a new run.
    await(player.play());
    ASSERT_TRUE(renderUntil([&] { return failures.size() == 5; }));
    EXPECT_EQ(failures[3].title, "c");
    EXPECT_EQ(failures[4].title, "d");
    EXPECT_FALSE(failures[4].stoppedPlaying);
}

// Only failures in a row count: an entry heard in between, or a new queue, starts the count again.
TEST_F(ApplicationMusicPlayerPreviewTest, OnlyFailuresInARowPausePlayback)
{
    const QUrl missing = server.url("/previews/missing.wav");
    const QUrl tone = server.url("/previews/tone.wav");
    player.setQueue({song("a", 3, missing), song("b", 3, missing), song("c", 3, tone), song("d", 3, missing),
                     song("e", 3, missing), song("f", 3, tone)});
    await(player.play());
    ASSERT_TRUE(renderUntil([&] { return currentId(player) == "f" && player.isAudible(); }));
    ASSERT_EQ(failures.size(), 4u);
    for (const auto& failure : failures) {
        EXPECT_FALSE(failure.stoppedPlaying) << failure.title.toStdString();
    }
    EXPECT_EQ(player.state().playbackStatus(), MusicPlayerState::PlaybackStatus::playing);

    // Two failures end a queue; the new queue's first failure is the first of its own run.
    failures.clear();
    player.setQueue({song("a", 3, missing), song("b", 3, missing)});
    await(player.play());
    ASSERT_TRUE(renderUntil([&] { return !player.queue().currentEntry().has_value(); }));
    player.setQueue({song("c", 3, missing), song("d", 3, tone)});
    await(player.play());
    ASSERT_TRUE(renderUntil([&] { return currentId(player) == "d" && player.isAudible(); }));
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_FALSE(failures[2].stoppedPlaying);
}

TEST_F(ApplicationMusicPlayerPreviewTest, AStagedEntryThatCannotPlayFailsOnlyOncePlayed)
{
    player.setQueue({song("a", 3, server.url("/previews/missing.wav")), song("b", 3, std::nullopt)});
    // The preparation has seen the download fail; nothing fails before the entry plays.
    await(player.prepareToPlay());
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(currentId(player), "a");

    await(player.play());
    ASSERT_TRUE(renderUntil([&] { return failures.size() == 2; }));
    EXPECT_EQ(failures[0].title, "a");
    EXPECT_EQ(failures[1].title, "b");
    EXPECT_FALSE(player.queue().currentEntry().has_value());
}

} // namespace
} // namespace qf
