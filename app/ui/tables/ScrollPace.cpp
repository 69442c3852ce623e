#include "app/ui/tables/ScrollPace.h"

#include <algorithm>
#include <cstdlib>

namespace qf {

void ScrollPace::moved(int position, TimePoint now)
{
    recent_.push_back({now, std::abs(position - position_)});
    position_ = position;
    while (!recent_.empty() && now - recent_.front().at >= window) {
        recent_.pop_front();
    }
}

bool ScrollPace::isFlinging(TimePoint now) const
{
    // The speed between the first and the last step of the window: the first step's own travel
    // happened before it began.
    const Step* first = nullptr;
    long travel = 0;
    for (const Step& step : recent_) {
        if (now - step.at >= window)
            continue;
        if (first)
            travel += step.travel;
        else
            first = &step;
    }
    if (!first || first == &recent_.back())
        return false;
    const auto elapsed = std::max(recent_.back().at - first->at, TimePoint::duration(std::chrono::milliseconds(1)));
    return static_cast<double>(travel) / std::chrono::duration<double>(elapsed).count() > fastPixelsPerSecond;
}

ScrollPace::TimePoint ScrollPace::settlesAt() const
{
    return recent_.empty() ? TimePoint{} : recent_.back().at + window;
}

} // namespace qf
