#pragma once

#include <chrono>
#include <deque>

namespace qf {

// How fast a view has been scrolling lately, from its positions and when it reached them. A view
// that keeps moving faster than `fastPixelsPerSecond` is flinging: what scrolls in is only passing
// by. A single jump (a page key, a click on the scroll bar) is no fling.
class ScrollPace {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    static constexpr std::chrono::milliseconds window{80};
    static constexpr double fastPixelsPerSecond = 1500;

    void moved(int position, TimePoint now);
    bool isFlinging(TimePoint now) const;
    // When a flinging view that does not move again stops counting as flinging.
    TimePoint settlesAt() const;

private:
    struct Step {
        TimePoint at;
        int travel;
    };

    std::deque<Step> recent_;
    // Views start at the top.
    int position_ = 0;
};

} // namespace qf
