#include "platform/audio/backend/SdlAudioDevice.h"

#include "platform/audio/AudioSource.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace qf {

namespace {

constexpr int bufferFrames = 1024;

std::mutex subsystemMutex;
int openDevices = 0;
// A device opened on the dummy driver because no real output would.
bool fellBack = false;

bool onDummyDriver()
{
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver != nullptr && std::strcmp(driver, "dummy") == 0;
}

// Starts the audio subsystem unless it runs. Call under subsystemMutex.
bool startSubsystem()
{
    return SDL_WasInit(SDL_INIT_AUDIO) != 0 || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

// Opens the named device (the default when the name is empty or that device will not open) on the
// audio subsystem, falling back once to the dummy driver when the default device cannot be opened
// and nothing else holds a device of the current driver. Returns 0 when no device opens.
SDL_AudioDeviceID openDevice(const std::string& name, const SDL_AudioSpec& wanted, SDL_AudioSpec& obtained)
{
    const std::lock_guard guard(subsystemMutex);
    SDL_AudioDeviceID device = 0;
    if (startSubsystem()) {
        if (!name.empty()) {
            device = SDL_OpenAudioDevice(name.c_str(), 0, &wanted, &obtained, 0);
        }
        if (device == 0) {
            device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        }
    }
    if (device == 0 && openDevices == 0) {
        const bool chosenDummy = SDL_WasInit(SDL_INIT_AUDIO) != 0 && onDummyDriver();
        if (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
            fellBack = fellBack || (device != 0 && !chosenDummy);
        }
    }
    if (device != 0) {
        ++openDevices;
    }
    return device;
}

void closeDevice(SDL_AudioDeviceID device)
{
    SDL_CloseAudioDevice(device);
    const std::lock_guard guard(subsystemMutex);
    --openDevices;
}

} // namespace

SdlAudioDevice::~SdlAudioDevice()
{
    close();
}

bool SdlAudioDevice::fellBackToDummy() noexcept
{
    const std::lock_guard guard(subsystemMutex);
    return fellBack;
}

bool SdlAudioDevice::listOutputs(std::vector<std::string>& names) noexcept
{
    names.clear();
    try {
        const std::lock_guard guard(subsystemMutex);
        if (!startSubsystem()) {
            return false;
        }
        if (onDummyDriver()) {
            return true;
        }
        const int count = SDL_GetNumAudioDevices(0);
        for (int i = 0; i < count; ++i) {
            if (const char* name = SDL_GetAudioDeviceName(i, 0)) {
                names.emplace_back(name);
            }
        }
        return true;
    } catch (...) {
        names.clear();
        return false;
    }
}

bool SdlAudioDevice::open(AudioFormat format, AudioSource* source, const std::string& name, std::string& error) noexcept
{
    close();
    try {
        SDL_AudioSpec wanted{};
        wanted.freq = static_cast<int>(format.sampleRate);
        wanted.format = AUDIO_F32SYS;
        wanted.channels = static_cast<Uint8>(format.channels);
        wanted.samples = bufferFrames;
        wanted.callback = &SdlAudioDevice::callback;
        wanted.userdata = this;
        // The buffers exist before the device can call back into them.
        for (auto& plane : scratch_) {
            plane.assign(bufferFrames, 0.0F);
        }
        format_ = format;
        source_ = source;
        SDL_AudioSpec obtained{};
        device_ = openDevice(name, wanted, obtained);
        if (device_ == 0) {
            error = SDL_GetError();
        }
    } catch (...) {
        error = "out of memory";
    }
    return device_ != 0;
}

void SdlAudioDevice::start() noexcept
{
    if (device_ != 0) {
        SDL_PauseAudioDevice(device_, 0);
    }
}

void SdlAudioDevice::pause() noexcept
{
    if (device_ != 0) {
        // Pausing takes the device lock, so it waits for a callback in progress.
        SDL_PauseAudioDevice(device_, 1);
    }
}

void SdlAudioDevice::close() noexcept
{
    if (device_ != 0) {
        closeDevice(device_);
        device_ = 0;
    }
    source_ = nullptr;
}

void SdlAudioDevice::callback(void* self, std::uint8_t* stream, int length)
{
    auto* device = static_cast<SdlAudioDevice*>(self);
    const int frameBytes = static_cast<int>(sizeof(float)) * device->format_.channels;
    device->fill(reinterpret_cast<float*>(stream), length / frameBytes);
}

void SdlAudioDevice::fill(float* interleaved, int frames) noexcept
{
    const int channels = format_.channels;
    float* planes[2] = {scratch_[0].data(), scratch_[1].data()};
    while (frames > 0) {
        const int count = std::min(frames, bufferFrames);
        source_->render(planes, channels, count);
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < channels; ++c) {
                interleaved[i * channels + c] = planes[c][i];
            }
        }
        interleaved += count * channels;
        frames -= count;
    }
}

} // namespace qf
