/*
 * Renders on demand: configure() and close() set the source and halt it, and render() pulls one
 * buffer from the source on the caller's thread.
 */
#include "platform/audio/ManualAudioOutput.h"

#include "platform/audio/AudioSource.h"

namespace qf {

void ManualAudioOutput::configure(AudioFormat format, AudioSource* source)
{
    // Reconfiguring halts, so start() must follow before render() returns samples.
    running_ = false;
    format_ = format;
    source_ = source;
    ++configureCount_;
}

void ManualAudioOutput::close()
{
    running_ = false;
    source_ = nullptr;
}

std::vector<std::vector<float>> ManualAudioOutput::render(int frames)
{
    if (!running_ || frames <= 0) {
        return {};
    }
    std::vector<std::vector<float>> planes(static_cast<std::size_t>(format_.channels),
                                           std::vector<float>(static_cast<std::size_t>(frames)));
    float* pointers[2] = {planes[0].data(), planes.back().data()};
    source_->render(pointers, format_.channels, frames);
    return planes;
}

} // namespace qf
