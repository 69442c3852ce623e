#pragma once

#include "platform/musickit/PlayerClock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace qf {

// The real monotonic clock, with a precise Qt timer for the wake-up.
class SteadyPlayerClock : public PlayerClock {
public:
    SteadyPlayerClock();

    double now() const override;
    void wakeAt(double time, std::function<void()> handler) override;
    void cancelWake() override;

private:
    QElapsedTimer elapsed_;
    QTimer timer_;
    std::function<void()> handler_;
};

} // namespace qf
