#include "platform/audio/SdlAudioOutput.h"

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioBackendLoader.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/OutputDevices.h"

#include <new>
#include <string>

namespace qf {

namespace {

// The output whose device is open, if any.
SdlAudioOutput* deviceHolder = nullptr;

} // namespace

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
    openDevice(format, source);
}

void SdlAudioOutput::openDevice(AudioFormat format, AudioSource* source)
{
    if (deviceHolder != nullptr && deviceHolder != this) {
        deviceHolder->yieldDevice();
    }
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
    deviceHolder = this;
    format_ = format;
    source_ = source;
    if (AudioBackendLoader::shared().backend->playsSilently()) {
        OutputDevices::reportSilentOutput();
    }
}

void SdlAudioOutput::start()
{
    if (source_ == nullptr) {
        throw AudioError(AudioError::Kind::output, "The audio output is not open.");
    }
    if (!holdsDevice()) {
        openDevice(format_, source_);
    }
    device_->start();
    running_ = true;
}

bool SdlAudioOutput::holdsDevice() const
{
    return deviceHolder == this;
}

void SdlAudioOutput::yieldDevice()
{
    if (device_ != nullptr) {
        device_->close();
    }
    running_ = false;
    deviceHolder = nullptr;
}

void SdlAudioOutput::pause()
{
    if (device_ != nullptr) {
        device_->pause();
    }
    running_ = false;
}

void SdlAudioOutput::idle()
{
    pause();
    // A paused device still runs its thread, writing silence; only a closed one rests.
    if (holdsDevice()) {
        yieldDevice();
    }
}

void SdlAudioOutput::close()
{
    if (device_ != nullptr) {
        device_->close();
    }
    source_ = nullptr;
    running_ = false;
    if (holdsDevice()) {
        deviceHolder = nullptr;
    }
}

void SdlAudioOutput::moveTo(const std::string& name)
{
    deviceName_ = name;
    // One that yielded its device opens on the new one when it takes the device back.
    if (source_ == nullptr || !holdsDevice()) {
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
