#pragma once

#include "platform/audio/AudioDevice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qf {

// A sound device through SDL2 (the default one or one by name) with 1024-frame buffers. Where no device can be opened
// (a headless machine), SDL's dummy driver takes its place, so playback still runs in real time.
class SdlAudioDevice : public AudioDevice {
public:
    SdlAudioDevice() = default;
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool open(AudioFormat format, AudioSource* source, const std::string& name, std::string& error) noexcept override;

    // The output devices besides the default; false when the sound system cannot be started.
    static bool listOutputs(std::vector<std::string>& names) noexcept;
    // True once a device opened on the dummy driver because no real output would.
    static bool fellBackToDummy() noexcept;
    void start() noexcept override;
    void pause() noexcept override;
    void close() noexcept override;

private:
    static void callback(void* self, std::uint8_t* stream, int length);
    void fill(float* interleaved, int frames) noexcept;

    std::uint32_t device_ = 0;
    AudioSource* source_ = nullptr;
    AudioFormat format_;
    std::vector<float> scratch_[2];
};

} // namespace qf
