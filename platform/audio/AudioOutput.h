#pragma once

#include "platform/audio/AudioFormat.h"

namespace qf {

class AudioSource;

// Where rendered audio goes: a sound device, or a test harness that renders on demand.
// Driven from one control thread; the source is called on the output's own audio thread.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Halts the output and sets its format and source. Throws AudioError when it cannot open.
    virtual void configure(AudioFormat format, AudioSource* source) = 0;
    // Starts pulling from the source. Throws AudioError.
    virtual void start() = 0;
    // Stops pulling; no render is in progress once this returns.
    virtual void pause() = 0;
    // Stops pulling for a while, as a user's pause does: a device output lets its device go, so no
    // audio thread runs while paused; start() takes it again.
    virtual void idle() { pause(); }
    // Halts and forgets the source; it is not called again.
    virtual void close() = 0;
    virtual bool isRunning() const = 0;
};

} // namespace qf
