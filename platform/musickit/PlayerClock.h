#pragma once

#include <functional>

namespace qf {

// The time source of the application music player: monotonic seconds and one pending wake-up,
// so tests can run playback without waiting.
class PlayerClock {
public:
    virtual ~PlayerClock() = default;

    virtual double now() const = 0;
    // Calls `handler` once, on the main thread, when the clock reaches `time`; replaces any
    // wake-up arranged before. Never calls it from within this call.
    virtual void wakeAt(double time, std::function<void()> handler) = 0;
    virtual void cancelWake() = 0;
};

} // namespace qf
