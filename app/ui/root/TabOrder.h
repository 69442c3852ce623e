#pragma once

#include <vector>

class QWidget;

namespace qf {

// The order Tab and Shift+Tab follow through a window's areas (the sidebar, the screen, the
// transport bar), whatever order their controls were made in: area by area, and inside an area
// as the controls are nested and as they read, line by line from the top and each line from the
// left, so controls a screen adds later still come in their place. A list of tiles is one stop:
// only its current tile takes Tab, and arrow keys move within it.
struct TabOrder {
    // The shown, enabled controls that Tab reaches inside an area, the area included, and the
    // focused widget in its place.
    static std::vector<QWidget*> controls(QWidget& area);
    // Gives the focus to the control after (or before) the focused one across the areas, wrapping
    // at the ends; from outside them, to the first (or last). False when no area has a control.
    static bool move(const std::vector<QWidget*>& areas, bool forward);
};

} // namespace qf
