#pragma once

#include "platform/audio/AudioFormat.h"

#include <string>

namespace qf {

class AudioSource;

// A sound device, implemented by the audio module. Nothing it does throws: failures come back as
// text, so no exception crosses the module's boundary. Driven from one control thread; the
// source is called on the device's own audio thread.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // Closes what was open, then opens the output device called `name` (the system's default when
    // empty or when that one cannot open) in `format`, halted, pulling from `source`. Returns false
    // with the device's reason in `error` when no device opens.
    virtual bool open(AudioFormat format, AudioSource* source, const std::string& name,
                      std::string& error) noexcept = 0;
    virtual void start() noexcept = 0;
    // No render is in progress once this returns.
    virtual void pause() noexcept = 0;
    virtual void close() noexcept = 0;
};

} // namespace qf
