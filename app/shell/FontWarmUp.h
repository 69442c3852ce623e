#pragma once

#include <thread>

namespace qf {

// Loads the display font and renders its glyphs once on a thread of its own while the application
// starts, and looks up the system and mono families the same way, so the first frame does not pay
// for it. Needs the application object, and the thread it returns must end before that object
// goes: a quit right after the first frame would otherwise tear the fonts down under the warm-up
// and crash (held in main after the application, it is joined first).
struct FontWarmUp {
    [[nodiscard]] static std::jthread start();
};

} // namespace qf
