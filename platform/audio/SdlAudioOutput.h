#pragma once

#include "platform/audio/AudioOutput.h"

#include <memory>

namespace qf {

class AudioDevice;

// The default sound device through SDL2, opened in the source's format with 1024-frame buffers.
// Where no device can be opened (a headless machine), SDL's dummy driver takes its place, so
// playback still runs in real time. SDL2 lives in the audio module, loaded by the first
// configure(); constructing the output loads nothing.
class SdlAudioOutput : public AudioOutput {
public:
    SdlAudioOutput();
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    void configure(AudioFormat format, AudioSource* source) override;
    void start() override;
    void pause() override;
    void close() override;
    bool isRunning() const override { return running_; }

private:
    std::unique_ptr<AudioDevice> device_;
    AudioSource* source_ = nullptr;
    bool running_ = false;
};

} // namespace qf
