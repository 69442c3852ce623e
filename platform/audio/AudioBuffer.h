#pragma once

#include <functional>

namespace qf {

// One buffer of planar float samples as it leaves the equalizer. `channels` is null when the
// buffer carries no float data.
struct AudioBuffer {
    const float* const* channels = nullptr;
    int channelCount = 0;
    int frames = 0;
    double sampleRate = 0;
};

// Called on the audio thread for every output buffer; must not allocate, lock or block.
using AudioTap = std::function<void(const AudioBuffer&)>;

} // namespace qf
