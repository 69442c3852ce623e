#pragma once

namespace qf {

// Loads the display font and renders its glyphs once on a detached thread while the application
// starts, and looks up the system and mono families the same way, so the first frame does not pay
// for it. Needs the application object.
struct FontWarmUp {
    static void start();
};

} // namespace qf
