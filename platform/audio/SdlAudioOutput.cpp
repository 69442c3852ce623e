#include "platform/audio/SdlAudioOutput.h"

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioBackendLoader.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/OutputDevices.h"

#include <new>
#include <string>

namespace qf {

SdlAudioOutput::SdlAudioOutput() : deviceName_(OutputDevices::chosen())
{
    OutputDevices::attach(this);
}

SdlAudioOutput::~SdlAudioOutput()
{
    OutputDevices::detach(this);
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
    if (!device_->open(format, source, deviceName_, error)) {
        throw AudioError(AudioError::Kind::output, "The audio output could not be opened: " + error);
    }
    format_ = format;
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

void SdlAudioOutput::moveTo(const std::string& name)
{
    deviceName_ = name;
    if (source_ == nullptr) {
        return;
    }
    AudioSource* source = source_;
    const bool wasRunning = running_;
    std::string error;
    // The device falls back to the default itself; only when nothing opens does the output stay
    // closed, and the next configure() tries again.
    if (!device_->open(format_, source, deviceName_, error)) {
        close();
        return;
    }
    if (wasRunning) {
        device_->start();
    }
}

} // namespace qf
