#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace qf {

// The "Keyboard Shortcuts" panel: every key of the main menu and of the key monitor, shown with
// the keys of this system. One panel per process, kept when closed. Main thread only.
struct ShortcutsPanel {
    // Creates and centres the panel on first use, then brings it to the front.
    static void show();
    // Its rows: what the key does, and the key as this system writes it.
    static std::vector<std::pair<QString, QString>> rows();
};

} // namespace qf
