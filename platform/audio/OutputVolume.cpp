/*
 * Keeps one process-wide volume in an atomic and applies it to each buffer as a linear ramp from
 * the level applied before.
 */
#include "platform/audio/OutputVolume.h"

#include <algorithm>
#include <cmath>

namespace qf {

std::atomic<float> OutputVolume::level_{1.0F};

void OutputVolume::set(double level)
{
    // Rejected because std::clamp would pass NaN through unchanged.
    if (std::isnan(level)) {
        return;
    }
    level_.store(static_cast<float>(std::clamp(level, 0.0, 1.0)), std::memory_order_relaxed);
}

double OutputVolume::level()
{
    return level_.load(std::memory_order_relaxed);
}

void OutputVolume::apply(float* const* planes, int channels, int frames, float& applied) noexcept
{
    const float target = level_.load(std::memory_order_relaxed);
    if (target == 1.0F && applied == 1.0F) {
        return;
    }
    // From 1.0 to 0.5 over 4 frames the step is -0.125, giving gains 0.875, 0.75, 0.625, 0.5,
    // ending exactly on the target.
    const float step = frames > 0 ? (target - applied) / static_cast<float>(frames) : 0.0F;
    for (int c = 0; c < channels; ++c) {
        float gain = applied;
        float* samples = planes[c];
        for (int frame = 0; frame < frames; ++frame) {
            gain += step;
            samples[frame] *= gain;
        }
    }
    applied = target;
}

} // namespace qf
