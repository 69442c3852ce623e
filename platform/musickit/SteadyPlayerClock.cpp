#include "platform/musickit/SteadyPlayerClock.h"

#include <algorithm>
#include <cmath>

namespace qf {

SteadyPlayerClock::SteadyPlayerClock()
{
    elapsed_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        auto handler = std::move(handler_);
        handler_ = nullptr;
        if (handler) {
            handler();
        }
    });
}

double SteadyPlayerClock::now() const
{
    return static_cast<double>(elapsed_.nsecsElapsed()) / 1e9;
}

void SteadyPlayerClock::wakeAt(double time, std::function<void()> handler)
{
    handler_ = std::move(handler);
    double milliseconds = std::ceil((time - now()) * 1000.0);
    // A timer interval is an int; a wake-up weeks away can as well be re-armed later.
    timer_.start(static_cast<int>(std::clamp(milliseconds, 0.0, 1e9)));
}

void SteadyPlayerClock::cancelWake()
{
    timer_.stop();
    handler_ = nullptr;
}

} // namespace qf
