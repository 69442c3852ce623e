#pragma once

#include "platform/audio/AudioError.h"

#include <string>
#include <vector>

namespace qf {

class AudioDecoder;
class AudioDevice;

// What the audio module (FFmpeg decoding, SDL2 output) offers. The module is loaded on first use
// so that the program starts without the libraries behind it. Objects it returns are deleted by
// the caller; the module stays loaded until the process ends.
struct AudioBackend {
    // Changes whenever this table or the interfaces it hands out change.
    static constexpr int currentVersion = 3;
    // The name of the module's `extern "C"` function that returns its table.
    static constexpr const char* entryName = "qfAudioBackend";

    int version = currentVersion;
    // Opens the regular file at `path`. Returns null, with `failure` set to why the file cannot be
    // played (notAudio or damaged), when it yields no audio.
    AudioDecoder* (*openDecoder)(const std::string& path, AudioError::Kind& failure) noexcept = nullptr;
    // A closed sound device; null only when out of memory.
    AudioDevice* (*createDevice)() noexcept = nullptr;
    // Fills `names` with the output devices the sound system offers besides its default (none
    // with the dummy driver). Returns false, leaving `names` empty, when it cannot tell.
    bool (*listOutputs)(std::vector<std::string>& names) noexcept = nullptr;
    // True once a device had to open on SDL's dummy driver because no real output would: the
    // program plays silently. False when the environment chose the dummy driver itself.
    bool (*playsSilently)() noexcept = nullptr;
};

} // namespace qf
