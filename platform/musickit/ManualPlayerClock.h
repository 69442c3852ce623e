#pragma once

#include "platform/musickit/PlayerClock.h"

#include <optional>

namespace qf {

// A clock that moves only when told to; for tests and benchmarks of playback.
class ManualPlayerClock : public PlayerClock {
public:
    double now() const override { return now_; }
    void wakeAt(double time, std::function<void()> handler) override;
    void cancelWake() override;

    // Moves the clock forward, stopping at each wake-up that falls due on the way to run it
    // (a wake-up may arrange the next one). advance(0) runs a wake-up that is already due.
    void advance(double seconds);

private:
    double now_ = 0;
    std::optional<double> wake_;
    std::function<void()> handler_;
};

} // namespace qf
