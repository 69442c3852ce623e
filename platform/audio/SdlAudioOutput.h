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
//
// The process holds one sound device at a time, shared by all these outputs (SDL's dummy driver
// opens no second one): an output that opens or starts takes the device from the one that held
// it, which halts and keeps its format and source, and takes it back when it starts again. All
// outputs are driven from the main thread.
class SdlAudioOutput : public AudioOutput {
public:
    SdlAudioOutput();
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    void configure(AudioFormat format, AudioSource* source) override;
    void start() override;
    void pause() override;
    void idle() override;
    void close() override;
    bool isRunning() const override { return running_; }

private:
    friend class OutputDevices;
    // Re-opens an open output on the device `name` (the default when empty), running on when it ran.
    void moveTo(const std::string& name);
    // Takes the device from whichever output holds it and opens it for `source` in `format`.
    // Throws AudioError when it cannot open.
    void openDevice(AudioFormat format, AudioSource* source);
    // Another output takes the device: it closes, but the format and the source are kept.
    void yieldDevice();
    bool holdsDevice() const;

    std::unique_ptr<AudioDevice> device_;
    AudioSource* source_ = nullptr;
    AudioFormat format_;
    std::string deviceName_;
    bool running_ = false;
};

} // namespace qf
