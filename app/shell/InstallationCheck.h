#pragma once

#include <string>

namespace qf {

// "--check-install": where this program finds the files a run needs beside itself (the audio and
// tag modules, the MilkDrop window module and projectM library, the display font), each loaded or
// opened as a run would. No application object, no display.
struct InstallationCheck {
    struct Report {
        // One line per file: its name and the path found, or why none was.
        std::string text;
        bool complete = false;
    };

    static Report run();
};

} // namespace qf
