#include "platform/audio/AudioBackendLoader.h"
#include "platform/audio/ManualAudioOutput.h"
#include "platform/audio/tests/RenderLoop.h"
#include "platform/musickit/ApplicationMusicPlayer.h"
#include "platform/musickit/ManualPlayerClock.h"
#include "platform/musickit/PreviewDownload.h"
#include "tests/support/Await.h"

#include <QSignalSpy>

#include <httplib.h>

#include <gtest/gtest.h>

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
        server_.Get("/previews/tone.wav", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(toneWav(0.5), "audio/wav");
        });
        server_.Get("/previews/huge.wav", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(21 * 1024 * 1024, '\0'), "audio/wav");
        });
        server_.Get("/previews/noise.wav", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("this is not audio", "audio/wav");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~PreviewServer()
    {
        server_.stop();
        thread_.join();
    }

    QUrl url(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path)); }

private:
    httplib::Server server_;
    int port_ = 0;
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
    ApplicationMusicPlayerPreviewTest() : player(options()) {}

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
        return testing::renderUntil(*output, done, std::chrono::seconds(10), [this](const auto& channels) {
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
    float loudest = 0;
};

TEST_F(ApplicationMusicPlayerPreviewTest, PlaysThePreviewThroughTheAudioLayerThenMovesOn)
{
    player.setQueue({song("a", 30, server.url("/previews/tone.wav")), song("b", 5, std::nullopt)});
    await(player.play());

    // The preview's own length, not the clock, decides when the entry ends.
    ASSERT_TRUE(renderUntil([&] { return player.playbackTime() >= 0.25; }));
    EXPECT_EQ(currentId(player), "a");
    EXPECT_GT(loudest, 0.3f);
    ASSERT_TRUE(renderUntil([&] { return currentId(player) == "b"; }));
    EXPECT_EQ(clock->now(), 0);
    EXPECT_EQ(player.state().playbackStatus(), MusicPlayerState::PlaybackStatus::playing);

    clock->advance(5);
    EXPECT_FALSE(player.queue().currentEntry().has_value());
    EXPECT_EQ(player.state().playbackStatus(), MusicPlayerState::PlaybackStatus::stopped);
}

TEST_F(ApplicationMusicPlayerPreviewTest, AStagedPreviewHoldsNoOutputUntilItPlays)
{
    // With the audio module at hand the staged file is opened ahead; the output still waits.
    ASSERT_TRUE(renderUntil([] { return AudioBackendLoader::loadInBackground().isFinished(); }));
    player.setQueue({song("a", 30, server.url("/previews/tone.wav"))});
    await(player.prepareToPlay());
    auto* download = player.findChild<PreviewDownload*>();
    ASSERT_NE(download, nullptr);
    // Connected after the player, so the player has handled the download when this counts it.
    QSignalSpy downloaded(download, &PreviewDownload::finished);
    ASSERT_TRUE(renderUntil([&] { return downloaded.count() > 0; }));
    EXPECT_EQ(output->configureCount(), 0);
    EXPECT_EQ(player.state().playbackStatus(), MusicPlayerState::PlaybackStatus::paused);

    await(player.play());
    EXPECT_EQ(output->configureCount(), 1);
    ASSERT_TRUE(renderUntil([&] { return !player.queue().currentEntry().has_value(); }));
    EXPECT_GT(loudest, 0.3f);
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

TEST_F(ApplicationMusicPlayerPreviewTest, AnEntryWhosePreviewCannotPlayRunsSilentlyOnTheClock)
{
    const QUrl previews[] = {server.url("/previews/missing.wav"), server.url("/previews/huge.wav"),
                             server.url("/previews/noise.wav"), QUrl("file:///etc/hostname"),
                             QUrl("ftp://127.0.0.1/tone.wav")};
    for (const QUrl& preview : previews) {
        SCOPED_TRACE(preview.toString().toStdString());
        player.setQueue({song("a", 3, preview)});
        await(player.play());
        // While the download is under way the position holds; once it failed the clock runs.
        ASSERT_TRUE(renderUntil([&] {
            clock->advance(0.5);
            return player.playbackTime() > 0;
        }));
        clock->advance(3);
        EXPECT_FALSE(player.queue().currentEntry().has_value());
    }
    EXPECT_EQ(loudest, 0);
}

} // namespace
} // namespace qf
