/*
 * Keeps one pending wake-up and its handler, and runs each that falls due as advance moves the
 * stored time forward.
 */
#include "platform/musickit/ManualPlayerClock.h"

#include <algorithm>

namespace qf {

void ManualPlayerClock::wakeAt(double time, std::function<void()> handler)
{
    wake_ = time;
    handler_ = std::move(handler);
}

void ManualPlayerClock::cancelWake()
{
    wake_.reset();
    handler_ = nullptr;
}

void ManualPlayerClock::advance(double seconds)
{
    double target = now_ + std::max(0.0, seconds);
    while (wake_ && *wake_ <= target) {
        now_ = std::max(now_, *wake_);
        // Taken and cleared before the call, so a handler that arranges its next wake-up keeps it.
        auto handler = std::move(handler_);
        cancelWake();
        handler();
    }
    now_ = target;
}

} // namespace qf
