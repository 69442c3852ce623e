#pragma once

#include "platform/audio/AudioOutput.h"

#include <vector>

namespace qf {

// An output without a device: nothing plays until the owner calls render(), which runs the
// source on the calling thread. Lets tests and benchmarks drive playback without real time.
class ManualAudioOutput : public AudioOutput {
public:
    void configure(AudioFormat format, AudioSource* source) override;
    void start() override { running_ = source_ != nullptr; }
    void pause() override { running_ = false; }
    void idle() override
    {
        ++idleCount_;
        pause();
    }
    void close() override;
    bool isRunning() const override { return running_; }

    // Renders one buffer and returns it planar (one vector per channel); nothing while halted.
    std::vector<std::vector<float>> render(int frames);

    AudioFormat format() const { return format_; }
    // How often the format was set: the number of times the graph was wired.
    int configureCount() const { return configureCount_; }
    // How often it was told to idle: where a device output would have let its device go.
    int idleCount() const { return idleCount_; }

private:
    AudioSource* source_ = nullptr;
    AudioFormat format_;
    bool running_ = false;
    int configureCount_ = 0;
    int idleCount_ = 0;
};

} // namespace qf
