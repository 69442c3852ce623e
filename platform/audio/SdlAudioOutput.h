#pragma once

#include "platform/audio/AudioOutput.h"

#include <cstdint>
#include <vector>

namespace qf {

// The default sound device through SDL2, opened in the source's format with 1024-frame buffers.
// Where no device can be opened (a headless machine), SDL's dummy driver takes its place, so
// playback still runs in real time.
class SdlAudioOutput : public AudioOutput {
public:
    SdlAudioOutput() = default;
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    void configure(AudioFormat format, AudioSource* source) override;
    void start() override;
    void pause() override;
    void close() override;
    bool isRunning() const override { return running_; }

private:
    static void callback(void* self, std::uint8_t* stream, int length);
    void fill(float* interleaved, int frames) noexcept;

    std::uint32_t device_ = 0;
    AudioSource* source_ = nullptr;
    AudioFormat format_;
    std::vector<float> scratch_[2];
    bool running_ = false;
};

} // namespace qf
