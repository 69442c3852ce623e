#pragma once

#include <optional>

namespace qf {

// The two accessibility display settings the look depends on. Read at each use, so a change shows
// at the next redraw. Each comes from, in order: a value injected by a test, the environment
// (QUILLFERN_INCREASE_CONTRAST / QUILLFERN_REDUCE_MOTION = 1 or 0), the user setting
// ("IncreaseContrast" / "ReduceMotion"); off by default.
struct DisplayPreferences {
    static bool increaseContrast();
    static bool reduceMotion();

    // For tests: fixes a value until reset with nothing.
    static void overrideIncreaseContrast(std::optional<bool> value);
    static void overrideReduceMotion(std::optional<bool> value);
};

} // namespace qf
