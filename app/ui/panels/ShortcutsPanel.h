#pragma once

namespace qf {

// The "Keyboard Shortcuts" panel, 360 wide unless a row needs more. There is only ever one: made
// and centred on the first show, only hidden when closed, brought back where it was left. Main
// thread only.
struct ShortcutsPanel {
    static constexpr int width = 360;

    static void show();
};

} // namespace qf
