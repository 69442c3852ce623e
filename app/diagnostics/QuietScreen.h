#pragma once

#include "core/AppState.h"

#include <optional>
#include <string>

class QWidget;

namespace qf {

// Whether the window shows the state a cpu-onboarding or cpu-home run is to measure: onboarding,
// or Home with the library and Home loaded and no message in place of its shelves.
struct QuietScreen {
    // Why what the window shows is not the mode's state; nothing when it is, and for the modes
    // that measure playback, whose status is watched instead.
    static std::optional<std::string> astray(const AppState& state, const QWidget* window, const std::string& mode);
};

} // namespace qf
