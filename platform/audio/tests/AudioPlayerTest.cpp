/*
 * Checks AudioPlayer in two settings. One uses a ManualAudioOutput that advances only when a
 * buffer is rendered by hand. The other uses the SDL output on the dummy driver in real time. The
 * fixture records the tokens of finished segments and counts buffers seen by the tap. The cases
 * cover play, pause and stop; segments started by open and seek and their tokens; output
 * reconfiguration when the format changes; failed opens; the tap; and the equalizer.
 */
#include "platform/audio/AudioPlayer.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/ManualAudioOutput.h"
#include "platform/audio/SdlAudioOutput.h"
#include "platform/audio/tests/RenderLoop.h"
#include "platform/audio/tests/ToneFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace qf {
namespace {

using Tone = testing::ToneFiles::Tone;

class AudioPlayerTest : public ::testing::Test {
protected:
    AudioPlayerTest()
    {
        // Tokens are kept in order, so a case can check both that exactly one segment finished and
        // which one.
        player.setFinishedHandler([this](std::uint64_t token) { finished.push_back(token); });
    }

    template <typename Done> bool renderUntil(Done done)
    {
        // Every wait is capped at 60 seconds, and callers assert on the result.
        return testing::renderUntil(*output, done, std::chrono::seconds(60));
    }

    bool renderSeconds(double seconds)
    {
        // The target is relative to the current position: at 0.5 s, renderSeconds(0.25) waits
        // until 0.75 s.
        const double target = player.position() + seconds;
        return renderUntil([&] { return player.position() >= target; });
    }

    testing::ToneFiles files;
    std::shared_ptr<ManualAudioOutput> output = std::make_shared<ManualAudioOutput>();
    std::atomic<int> tapped{0};
    // Only buffers with channel data of exactly 1024 frames at a known rate count, matching the
    // size every render here requests.
    AudioPlayer player{output, [this](const AudioBuffer& buffer) {
                           if (buffer.channels != nullptr && buffer.frames == 1024 && buffer.sampleRate > 0) {
                               tapped.fetch_add(1);
                           }
                       }};
    std::vector<std::uint64_t> finished;
};

TEST_F(AudioPlayerTest, PlaysAFileToItsEndAndReportsFinishedOnceItIsPlayedOut)
{
    const std::string path = files.make("half.wav", Tone{0.5, 1000, 44100, 2, {}});
    const std::uint64_t token = player.open(path, 0);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.position(), 0);
    // Before play, render returns no planes at all, not silence.
    EXPECT_TRUE(output->render(1024).empty()); // halted until play()

    player.play();
    ASSERT_TRUE(renderUntil([&] { return player.position() >= 0.5; }));
    // Exact equality holds because the position counts only file frames: 22050 frames at 44100 Hz
    // is 0.5, even though the last render went past the end.
    EXPECT_DOUBLE_EQ(player.position(), 0.5); // exactly the file's frames, no underrun counted
    ASSERT_TRUE(renderUntil([&] { return !finished.empty(); }));
    EXPECT_EQ(finished, std::vector<std::uint64_t>{token});

    // Further renders and event passes must neither report finished again nor move the position.
    for (int i = 0; i < 20; ++i) {
        output->render(1024);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(finished.size(), 1U);
    EXPECT_DOUBLE_EQ(player.position(), 0.5);
}

TEST_F(AudioPlayerTest, PauseHoldsThePositionAndPlayContinuesFromIt)
{
    player.open(files.make("tone.flac", Tone{3.0, 440, 44100, 2, {}}), 0);
    player.play();
    ASSERT_TRUE(renderSeconds(0.5));
    player.pause();
    EXPECT_EQ(output->idleCount(), 1) << "a paused player keeps its sound device";
    const double halted = player.position();
    EXPECT_TRUE(output->render(1024).empty());
    EXPECT_EQ(player.position(), halted);

    player.play();
    ASSERT_TRUE(renderSeconds(0.25));
    // The tolerance is one 1024-frame buffer at 44100 Hz, about 23 ms, since rendering advances in
    // whole buffers.
    EXPECT_NEAR(player.position(), halted + 0.25, 1024 / 44100.0);
}

// The end of what there is to play lets the output go as a pause does, and a file that ran out
// after a seek stands at its start, not at the seek point.
TEST_F(AudioPlayerTest, StopLetsTheOutputGoAndStandsAtTheStart)
{
    player.open(files.make("tone.wav", Tone{1.0, 440, 44100, 2, {}}), 0);
    player.play();
    ASSERT_TRUE(renderSeconds(0.1));
    // The seek starts a new segment with its own token. That segment, not the opened one, is the
    // one reported finished.
    const std::uint64_t sought = player.seek(0.75);
    ASSERT_TRUE(renderUntil([&] { return !finished.empty(); }));
    EXPECT_EQ(finished, std::vector<std::uint64_t>{sought});

    player.stop();
    EXPECT_EQ(output->idleCount(), 1) << "a player that ran out keeps its sound device";
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.position(), 0);
    EXPECT_TRUE(output->render(1024).empty());
}

// A segment is heard with its first frames on the output: a render that found nothing to play,
// as with a segment that starts at the file's end, is silence.
TEST_F(AudioPlayerTest, ASegmentIsHeardOnceWithItsFirstFramesAndOneWithoutFramesNever)
{
    std::vector<std::uint64_t> heard;
    player.setHeardHandler([&heard](std::uint64_t token) { heard.push_back(token); });
    // Longer than the player buffers ahead, so that it still plays once its first sound is told.
    const std::string path = files.make("tone.wav", Tone{3.0, 440, 44100, 2, {}});
    // Starting at 5 s in a 3 s file gives a segment with no frames, which finishes without ever
    // being heard.
    const std::uint64_t beyond = player.open(path, 5.0);
    player.play();
    ASSERT_TRUE(renderUntil([&] { return !finished.empty(); }));
    EXPECT_EQ(finished, std::vector<std::uint64_t>{beyond});
    EXPECT_TRUE(heard.empty());

    const std::uint64_t start = player.seek(0);
    // The segment is heard once its first frames render. Another 0.2 s and an event pass must not
    // report it again.
    ASSERT_TRUE(renderUntil([&] { return !heard.empty(); }));
    ASSERT_TRUE(renderSeconds(0.2));
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, std::vector<std::uint64_t>{start});
}

TEST_F(AudioPlayerTest, SeekMovesAtOnceAndASeekPastTheEndFinishesTheNewSegment)
{
    const std::string path = files.make("tone.mp3", Tone{2.0, 440, 44100, 2, {"-c:a", "libmp3lame"}});
    const std::uint64_t first = player.open(path, 0);
    player.play();
    ASSERT_TRUE(renderSeconds(0.2));

    const std::uint64_t second = player.seek(1.0);
    EXPECT_NE(second, first);
    EXPECT_TRUE(player.isPlaying());
    // The position shows the seek target at once, before any render.
    EXPECT_EQ(player.position(), 1.0);
    ASSERT_TRUE(renderSeconds(0.2));
    // 0.03 s allows for the whole buffers rendered past the target, about 23 ms each.
    EXPECT_NEAR(player.position(), 1.2, 0.03);

    player.pause();
    // A seek while paused moves the position without playing. 9 s lies past the 2 s file, so
    // playing finishes the new segment.
    const std::uint64_t beyond = player.seek(9.0);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.position(), 9.0);
    player.play();
    ASSERT_TRUE(renderUntil([&] { return !finished.empty(); }));
    EXPECT_EQ(finished, std::vector<std::uint64_t>{beyond});
}

TEST_F(AudioPlayerTest, OpensTheOutputAtPlayAndReopensItOnlyWhenTheFormatChanges)
{
    const std::string a = files.make("a.wav", Tone{0.2, 440, 44100, 2, {}});
    const std::string b = files.make("b.flac", Tone{0.2, 440, 44100, 2, {}});
    const std::string c = files.make("c.wav", Tone{0.2, 440, 22050, 2, {}});
    const std::string d = files.make("d.wav", Tone{0.2, 440, 22050, 1, {}});
    // A file opened ahead of playing holds no output, whatever its format.
    player.open(a, 0);
    player.open(c, 0);
    player.seek(0.1);
    player.pause();
    EXPECT_EQ(output->configureCount(), 0);

    const auto playing = [&](const std::string& path) {
        player.open(path, 0);
        player.play();
        return output->configureCount();
    };
    // a configures the output once. b has the same 44100 Hz stereo format, so nothing changes. c
    // at 22050 Hz reconfigures.
    EXPECT_EQ(playing(a), 1);
    EXPECT_EQ(playing(b), 1);
    EXPECT_EQ(playing(c), 2);
    EXPECT_EQ(output->format(), (AudioFormat{22050, 2}));
    // Opens without play leave the output alone. Then d, which is mono, and a again each change
    // the format when played.
    player.open(d, 0);
    player.open(c, 0);
    EXPECT_EQ(output->configureCount(), 2);
    EXPECT_EQ(playing(d), 3);
    EXPECT_EQ(playing(a), 4);

    ASSERT_TRUE(renderUntil([&] { return !finished.empty(); }));
    // Nothing was rendered before, so only the segment of the last open finishes.
    EXPECT_EQ(finished, std::vector<std::uint64_t>{player.token()});
}

TEST_F(AudioPlayerTest, AFailedOpenLeavesTheCurrentFilePlaying)
{
    const std::string path = files.make("tone.ogg", Tone{2.0, 440, 44100, 2, {"-c:a", "libvorbis"}});
    const std::uint64_t token = player.open(path, 0);
    player.play();
    ASSERT_TRUE(renderSeconds(0.1));
    // A missing file and a text file both throw from open, leaving the playing file and its token
    // as they were.
    EXPECT_THROW(player.open(files.path("gone.ogg").toStdString(), 0), AudioError);
    EXPECT_THROW(player.open(files.write("text.ogg", "plain text"), 0), AudioError);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.token(), token);
    ASSERT_TRUE(renderSeconds(0.1));
}

TEST_F(AudioPlayerTest, EveryOutputBufferReachesTheTapWhilePlaying)
{
    player.open(files.make("tone.aiff", Tone{1.0, 440, 44100, 2, {}}), 0);
    // A render before play reaches no tap.
    output->render(1024);
    EXPECT_EQ(tapped.load(), 0);
    player.play();
    for (int i = 0; i < 25; ++i) {
        output->render(1024);
    }
    // Each of the 25 renders while playing delivers one full buffer to the tap.
    EXPECT_EQ(tapped.load(), 25);
}

TEST_F(AudioPlayerTest, TheEqualizerShapesWhatIsPlayed)
{
    player.open(files.make("sine.wav", Tone{2.0, 1000, 44100, 1, {}}), 0);
    // The expectation below takes band 4 to be the band that holds the 1000 Hz tone.
    player.equalizer().setGain(4, -12);
    player.play();
    ASSERT_TRUE(renderSeconds(0.5)); // let the decoder run ahead and the filter settle
    // Only buffers that were all file content count: decoding may fall behind on a busy machine.
    double sum = 0;
    int frames = 0;
    QElapsedTimer timer;
    timer.start();
    while (frames < 8192 && timer.elapsed() < 60000) {
        const double before = player.position();
        const auto planes = output->render(1024);
        // A render that advanced the position by less than 1024 frames was not all file content,
        // so it is skipped after a short wait.
        if (player.position() - before < 1023.5 / 44100) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        for (const float sample : planes.at(0)) {
            sum += double(sample) * sample;
        }
        frames += 1024;
    }
    // A 1/8-amplitude sine cut by 12 dB: RMS 0.0884 / 3.98.
    EXPECT_NEAR(std::sqrt(sum / frames), 0.0884 / 3.98, 0.002);
}

TEST(SdlAudioOutput, PlaysAFileToItsEndInRealTimeWhileAnotherPlayerWaitsWithAFileOpen)
{
    // The dummy driver has one output: a player holding a file it has not played yet must not
    // take it from the one that plays.
    qputenv("SDL_AUDIODRIVER", "dummy");
    testing::ToneFiles files;
    AudioPlayer waiting;
    // This player holds a file in another format but never plays, so it must not hold the device.
    waiting.open(files.make("waiting.wav", Tone{0.3, 440, 22050, 1, {}}), 0);
    AudioPlayer player;
    std::vector<std::uint64_t> finished;
    player.setFinishedHandler([&](std::uint64_t token) { finished.push_back(token); });
    const std::uint64_t token = player.open(files.make("short.wav", Tone{0.3, 440, 44100, 2, {}}), 0);
    player.play();
    QElapsedTimer timer;
    timer.start();
    // Events are processed while waiting, until finished is reported or 60 s pass.
    while (finished.empty() && timer.elapsed() < 60000) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(finished, std::vector<std::uint64_t>{token});
    // Even on the real-time output, the position stops at exactly 0.3 s, which is 13230 frames at
    // 44100 Hz.
    EXPECT_DOUBLE_EQ(player.position(), 0.3);
    player.pause();
    EXPECT_FALSE(player.isPlaying());
}

TEST(SdlAudioOutput, PlayersTakeTurnsAtTheOneDevicePausedOrNot)
{
    // The dummy driver opens one device: whichever player starts takes it from the other.
    qputenv("SDL_AUDIODRIVER", "dummy");
    testing::ToneFiles files;
    AudioPlayer first;
    AudioPlayer second;
    first.open(files.make("first.wav", Tone{30, 440, 44100, 2, {}}), 0);
    second.open(files.make("second.wav", Tone{30, 660, 22050, 1, {}}), 0);
    // Plays the player and waits for it to advance 0.1 s, which shows it got the device.
    const auto reachesTheOutput = [](AudioPlayer& player) {
        const double from = player.position();
        player.play();
        QElapsedTimer timer;
        timer.start();
        while (player.position() < from + 0.1 && timer.elapsed() < 60000) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return player.position() >= from + 0.1;
    };

    EXPECT_TRUE(reachesTheOutput(first));
    first.pause();
    EXPECT_TRUE(reachesTheOutput(second));
    EXPECT_TRUE(reachesTheOutput(first));
    // first took the device back, so second no longer plays.
    EXPECT_FALSE(second.isPlaying());
    EXPECT_TRUE(reachesTheOutput(second));
    // The same in reverse: second's play took the device from first.
    EXPECT_FALSE(first.isPlaying());
}

} // namespace
} // namespace qf
