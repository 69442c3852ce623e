/*
 * Exposes the FFmpeg decoder and the SDL device through one C entry point that returns a constant
 * table of function pointers tagged with the interface version. Each wrapper is noexcept, so a
 * failure reaches the caller as an error kind or a null pointer.
 */
#include "platform/audio/AudioBackend.h"
#include "platform/audio/backend/FfmpegDecoder.h"
#include "platform/audio/backend/SdlAudioDevice.h"

#include <new>

namespace qf {

namespace {

// Exceptions end here: the caller may not share the module's copies of their types.
AudioDecoder* openDecoder(const std::string& path, AudioError::Kind& failure) noexcept
{
    try {
        return new FfmpegDecoder(path);
    } catch (const FfmpegDecoder::OpenFailure& openFailure) {
        failure = openFailure.kind;
    } catch (...) {
        failure = AudioError::Kind::damaged;
    }
    return nullptr;
}

AudioDevice* createDevice() noexcept
{
    return new (std::nothrow) SdlAudioDevice();
}

bool listOutputs(std::vector<std::string>& names) noexcept
{
    return SdlAudioDevice::listOutputs(names);
}

bool playsSilently() noexcept
{
    return SdlAudioDevice::fellBackToDummy();
}

constexpr AudioBackend backend{AudioBackend::currentVersion, &openDecoder, &createDevice, &listOutputs, &playsSilently};

} // namespace

} // namespace qf

// Default visibility and C linkage let the loader find it by its plain name. It returns the
// address of one static table on every call.
extern "C" [[gnu::visibility("default")]] const qf::AudioBackend* qfAudioBackend()
{
    return &qf::backend;
}
