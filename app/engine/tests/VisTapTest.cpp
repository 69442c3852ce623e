#include "app/engine/VisTap.h"
#include "core/tests/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

namespace qf {
namespace {

// Pushes one buffer built from two planes (or one, for mono).
void push(VisTap& tap, const std::vector<float>& left, const std::vector<float>* right = nullptr,
          double sampleRate = 44100)
{
    const float* planes[2] = {left.data(), right != nullptr ? right->data() : left.data()};
    tap.push(AudioBuffer{planes, right != nullptr ? 2 : 1, static_cast<int>(left.size()), sampleRate});
}

std::vector<float> ramp(float first, std::size_t count)
{
    std::vector<float> values(count);
    std::iota(values.begin(), values.end(), first);
    return values;
}

TEST(VisTap, AFreshTapReadsSilenceAt44100)
{
    VisTap tap;
    EXPECT_EQ(tap.window(512, 6615), std::vector<float>(512, 0.0F));
    EXPECT_EQ(tap.sampleRate(), 44100);
}

TEST(VisTap, MixesStereoToMonoAndPadsWithZerosInFront)
{
    VisTap tap;
    const std::vector<float> ones(1024, 1.0F), zeros(1024, 0.0F);
    push(tap, ones, &zeros, 48000);
    EXPECT_EQ(tap.sampleRate(), 48000);
    EXPECT_EQ(tap.window(512, 0), std::vector<float>(512, 0.5F));
    std::vector<float> expected(1024, 0.0F);
    expected.resize(2048, 0.5F);
    EXPECT_EQ(tap.window(2048, 0), expected);
    EXPECT_EQ(tap.window(16, 1024), std::vector<float>(16, 0.0F)); // the lag reaches back past everything
}

TEST(VisTap, KeepsTheNewestSamplesAndReadsThemBehindTheNewestByTheLag)
{
    VisTap tap;
    for (int i = 0; i < 30; ++i) {
        push(tap, ramp(float(i * 1024), 1024)); // mono: stored unchanged
    }
    const std::vector<float> all = tap.window(VisTap::windowLength, 0);
    EXPECT_EQ(all.front(), 8670); // 30720 pushed, the oldest 8670 gone
    EXPECT_EQ(all.back(), 30719);
    EXPECT_EQ(all, ramp(8670, VisTap::windowLength)); // in order across the wrap-around

    EXPECT_EQ(tap.window(4, 10), (std::vector<float>{30706, 30707, 30708, 30709}));
    const std::vector<float> deep = tap.window(8, VisTap::windowLength - 4);
    EXPECT_EQ(deep, (std::vector<float>{0, 0, 0, 0, 8670, 8671, 8672, 8673}));
}

TEST(VisTap, ABufferWithoutFloatDataChangesNothingAndClearingKeepsTheRate)
{
    VisTap tap;
    push(tap, ramp(1, 100), nullptr, 22050);
    tap.push(AudioBuffer{nullptr, 2, 1024, 8000});
    EXPECT_EQ(tap.sampleRate(), 22050);
    EXPECT_EQ(tap.window(2, 0), (std::vector<float>{99, 100}));

    tap.clear();
    EXPECT_EQ(tap.window(2, 0), (std::vector<float>{0, 0}));
    EXPECT_EQ(tap.sampleRate(), 22050);
    push(tap, ramp(7, 1));
    EXPECT_EQ(tap.window(2, 0), (std::vector<float>{0, 7}));
}

TEST(VisTap, WritesRawStereoFramesIntoTheRingWhileOneIsSet)
{
    test::TempDir folder;
    VisTap tap;
    auto ring = MilkdropRing::open(folder.path() / "ring", true);
    tap.setRing(ring);
    EXPECT_EQ(tap.ring(), ring);
    const std::vector<float> left = ramp(0, 4), right = ramp(100, 4);
    push(tap, left, &right);
    push(tap, left); // mono: channel 0 on both sides
    std::uint64_t cursor = 0;
    EXPECT_EQ(ring->since(cursor, 0), (std::vector<float>{0, 100, 1, 101, 2, 102, 3, 103, 0, 0, 1, 1, 2, 2, 3, 3}));

    tap.setRing(nullptr);
    EXPECT_EQ(tap.ring(), nullptr);
    push(tap, left, &right);
    EXPECT_EQ(ring->count(), 8U);
}

// The audio thread never holds the last reference: a ring replaced while it pushes is unmapped only
// after that push (a write into an unmapped ring would crash the test).
TEST(VisTap, ReadersAndRingChangesNeverSeeAHalfWrittenPush)
{
    test::TempDir folder;
    VisTap tap;
    std::atomic<bool> done{false};
    std::atomic<int> windows{0};
    std::thread audio([&] {
        std::vector<float> buffer(1024);
        // On a busy machine the reader may not get a turn within the first pushes: then go on at
        // an audio thread's pace, for a minute at most, until it has read a few windows (the
        // values stay exact floats).
        for (int n = 0; n < 3000 || (windows.load() < 3 && n < 16000); ++n) {
            std::iota(buffer.begin(), buffer.end(), float(n * 1024));
            push(tap, buffer);
            if (n >= 3000) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        done = true;
    });
    int rings = 0;
    while (!done) {
        const std::vector<float> window = tap.window(2048, 100);
        if (window.front() != 0) {
            EXPECT_EQ(window, ramp(window.front(), 2048));
            ++windows;
        }
        // The previous ring is released right here.
        tap.setRing(MilkdropRing::open(folder.path() / ("ring-" + std::to_string(++rings % 2)), true));
    }
    audio.join();
    tap.setRing(nullptr);
    EXPECT_GT(windows.load(), 0);
}

} // namespace
} // namespace qf
