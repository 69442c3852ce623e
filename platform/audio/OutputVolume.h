#pragma once

#include <atomic>

namespace qf {

// The loudness of everything Quillfern plays, from 0 (silent) to 1 (as decoded), which the
// desktop's media controls read and set. One value for the process: both engines play through
// AudioPlayer, whose audio thread applies it to each buffer after the equalizer.
class OutputVolume {
public:
    // Clamps to 0...1; anything that is not a number leaves the volume as it is.
    static void set(double level);
    static double level();

    // Scales the buffer, gliding from `applied` (the level the previous buffer ended at) to the
    // current level so a change makes no click; leaves `applied` at the level used. Audio thread.
    static void apply(float* const* planes, int channels, int frames, float& applied) noexcept;

private:
    static std::atomic<float> level_;
};

} // namespace qf
