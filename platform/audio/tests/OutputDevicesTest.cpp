#include "platform/audio/OutputDevices.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SdlAudioOutput.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace qf {
namespace {

class CountingSource : public AudioSource {
public:
    void render(float* const* planes, int channels, int frames) noexcept override
    {
        for (int c = 0; c < channels; ++c) {
            std::fill(planes[c], planes[c] + frames, 0.0F);
        }
        calls.fetch_add(1);
    }
    std::atomic<int> calls{0};
};

// Waits, for at most a minute, until the output has pulled from the source a few more times.
bool keepsPulling(CountingSource& source)
{
    const int before = source.calls.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (source.calls.load() < before + 3) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(OutputDevices, ChoosingADeviceMovesAPlayingOutputAndAVanishedOneFallsBackToTheDefault)
{
    // Whatever the machine offers, the list never holds an empty name (that is the default).
    for (const std::string& name : OutputDevices::available()) {
        EXPECT_FALSE(name.empty());
    }

    CountingSource source;
    SdlAudioOutput output;
    output.configure(AudioFormat{44100, 2}, &source);
    output.start();
    ASSERT_TRUE(keepsPulling(source));

    OutputDevices::choose("No Such Output");
    EXPECT_EQ(OutputDevices::chosen(), "No Such Output");
    EXPECT_TRUE(output.isRunning());
    EXPECT_TRUE(keepsPulling(source));

    output.configure(AudioFormat{48000, 1}, &source); // a new format opens where the choice points
    output.start();
    EXPECT_TRUE(keepsPulling(source));

    OutputDevices::choose("");
    EXPECT_EQ(OutputDevices::chosen(), "");
    EXPECT_TRUE(keepsPulling(source));
    output.close();
}

// The threads of this process that SDL runs for open audio devices.
int audioThreads()
{
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name.starts_with("SDLAudio") ? 1 : 0;
    }
    return count;
}

// A paused device still runs its thread; an idle output lets the device go, so a paused app
// rests, and plays on when started again.
TEST(OutputDevices, AnIdleOutputRunsNoAudioThreadAndPlaysOnWhenStarted)
{
    CountingSource source;
    SdlAudioOutput output;
    output.configure(AudioFormat{44100, 2}, &source);
    output.start();
    ASSERT_TRUE(keepsPulling(source));
    EXPECT_GT(audioThreads(), 0);

    output.idle();
    EXPECT_FALSE(output.isRunning());
    EXPECT_EQ(audioThreads(), 0);

    output.start();
    EXPECT_TRUE(keepsPulling(source));
    output.close();
}

// Each case runs in a process of its own: the sound system's driver is chosen once per process.
TEST(OutputDevicesDeathTest, AnOutputSaysItPlaysSilentlyOnlyWhenTheDummyDriverTookTheRealOnesPlace)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto reportsSilence = [](const char* driver) {
        qputenv("SDL_AUDIODRIVER", QByteArray(driver));
        int reports = 0;
        OutputDevices::onSilentOutput([&reports] { ++reports; });
        CountingSource source;
        SdlAudioOutput output;
        output.configure(AudioFormat{44100, 2}, &source);
        output.start();
        const bool pulls = keepsPulling(source);
        output.close();
        std::_Exit(pulls ? reports : 100);
    };
    // No such driver stands for a machine without sound: the dummy driver plays in its place.
    EXPECT_EXIT(reportsSilence("no-such-driver"), ::testing::ExitedWithCode(1), "");
    // Tests and CI choose the dummy driver themselves; that is no news to anyone.
    EXPECT_EXIT(reportsSilence("dummy"), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace qf
