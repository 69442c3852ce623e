#pragma once

namespace qf {

// The processing format of decoded audio: planar 32-bit float at this rate, one or two channels.
struct AudioFormat {
    double sampleRate = 44100;
    int channels = 2;

    bool operator==(const AudioFormat&) const = default;
};

} // namespace qf
