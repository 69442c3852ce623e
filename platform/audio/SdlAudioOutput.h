#pragma once

#include "platform/audio/AudioOutput.h"

#include <memory>
#include <string>

namespace qf {

class AudioDevice;

// A sound device through SDL2, opened in the source's format with 1024-frame buffers: the device
// OutputDevices names, else the system's default. Where no device can be opened (a headless
// machine), SDL's dummy driver takes its place, so playback still runs in real time. SDL2 lives
// in the audio module, loaded by the first configure(); constructing the output loads nothing.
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
    friend class OutputDevices;
    // Re-opens an open output on the device `name` (the default when empty), running on when it ran.
    void moveTo(const std::string& name);

    std::unique_ptr<AudioDevice> device_;
    AudioSource* source_ = nullptr;
    AudioFormat format_;
    std::string deviceName_;
    bool running_ = false;
};

} // namespace qf
