#pragma once

#include "app/milkdrop/FramePacing.h"

#include <optional>

namespace qf {

// What the MilkDrop window's frames have lately cost in processor time: each shown frame is
// charged all the process's processor time since the frame before it was shown, and a running
// average in which each frame weighs an eighth keeps one slow frame (a preset's first) from
// slowing the ones after it for long.
class FrameCost {
public:
    static constexpr int weight = 8;

    // A frame was shown when the process had used `processTime` in all. The first shown frame is
    // charged nothing: the time before it is the process's start, not a frame's.
    void frameShown(FramePacing::Clock::duration processTime);
    // Nothing until two frames were shown.
    std::optional<FramePacing::Clock::duration> average() const { return average_; }

private:
    std::optional<FramePacing::Clock::duration> processTimeAtFrame_;
    std::optional<FramePacing::Clock::duration> average_;
};

} // namespace qf
