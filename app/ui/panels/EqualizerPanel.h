#pragma once

class QWidget;

namespace qf {

// The equalizer's own small window over the shared settings, for wherever a button opens it.
struct EqualizerPanel {
    // Shows the panel, or hides it when it is shown; returns the panel window.
    static QWidget& toggle();
};

} // namespace qf
