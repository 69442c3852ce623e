#include "platform/audio/SdlAudioOutput.h"

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioBackendLoader.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioError.h"

#include <new>
#include <string>

namespace qf {

SdlAudioOutput::SdlAudioOutput() = default;

SdlAudioOutput::~SdlAudioOutput()
{
    close();
}

void SdlAudioOutput::configure(AudioFormat format, AudioSource* source)
{
    close();
    if (device_ == nullptr) {
        const AudioBackendLoader::Result& module = AudioBackendLoader::shared();
        if (module.backend == nullptr) {
            throw AudioError(AudioError::Kind::output, "The audio output could not be loaded: " + module.error);
        }
        device_.reset(module.backend->createDevice());
        if (device_ == nullptr) {
            throw std::bad_alloc();
        }
    }
    std::string error;
    if (!device_->open(format, source, error)) {
        throw AudioError(AudioError::Kind::output, "The audio output could not be opened: " + error);
    }
    source_ = source;
}

void SdlAudioOutput::start()
{
    if (source_ == nullptr) {
        throw AudioError(AudioError::Kind::output, "The audio output is not open.");
    }
    device_->start();
    running_ = true;
}

void SdlAudioOutput::pause()
{
    if (device_ != nullptr) {
        device_->pause();
    }
    running_ = false;
}

void SdlAudioOutput::close()
{
    if (device_ != nullptr) {
        device_->close();
    }
    source_ = nullptr;
    running_ = false;
}

} // namespace qf
