/*
 * Tests the shared output volume: set clamps to the range 0 to 1 and ignores NaN. apply moves from
 * the caller's last applied level to the set level over one buffer, then holds it.
 */
#include "platform/audio/OutputVolume.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace qf {
namespace {

struct VolumeReset {
    // The level is shared, so each test puts it back to full volume for the tests after it.
    ~VolumeReset() { OutputVolume::set(1.0); }
};

TEST(OutputVolume, ClampsAndIgnoresWhatIsNotANumber)
{
    const VolumeReset reset;
    const std::array<std::pair<double, double>, 4> cases = {{{0.3, 0.3}, {-1, 0}, {4, 1}, {0.75, 0.75}}};
    for (const auto& [given, expected] : cases) {
        OutputVolume::set(given);
        EXPECT_FLOAT_EQ(static_cast<float>(OutputVolume::level()), static_cast<float>(expected)) << given;
    }
    OutputVolume::set(std::numeric_limits<double>::quiet_NaN());
    // NaN is ignored, so the 0.75 from the last case stays.
    EXPECT_FLOAT_EQ(static_cast<float>(OutputVolume::level()), 0.75F);
}

TEST(OutputVolume, AChangeGlidesOverOneBufferThenHolds)
{
    const VolumeReset reset;
    constexpr int frames = 4;
    std::array<float, frames> left{1, 1, 1, 1};
    std::array<float, frames> right{-1, -1, -1, -1};
    float* planes[] = {left.data(), right.data()};
    float applied = 1.0F;

    // At full volume nothing changes.
    OutputVolume::apply(planes, 2, frames, applied);
    EXPECT_EQ(left, (std::array<float, frames>{1, 1, 1, 1}));

    OutputVolume::set(0.2);
    // applied goes in as 1.0 and comes out as the new level, ready for the next buffer.
    OutputVolume::apply(planes, 2, frames, applied);
    EXPECT_EQ(applied, 0.2F);
    // Linear steps of (1 - 0.2) / 4 = 0.2 per frame, reaching the target on the last frame.
    const std::array<float, frames> glide{0.8F, 0.6F, 0.4F, 0.2F};
    for (int frame = 0; frame < frames; ++frame) {
        EXPECT_NEAR(left[frame], glide[frame], 1e-6) << frame;
        EXPECT_NEAR(right[frame], -glide[frame], 1e-6) << frame;
    }

    left = {1, 1, 1, 1};
    // applied already equals the level, so every sample is simply scaled by 0.2; only one plane is
    // passed.
    OutputVolume::apply(planes, 1, frames, applied);
    for (const float sample : left) {
        EXPECT_NEAR(sample, 0.2F, 1e-6);
    }
}

} // namespace
} // namespace qf
