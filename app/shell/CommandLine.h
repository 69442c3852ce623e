#pragma once

#include <string>
#include <vector>

namespace qf {

// What the program answers before it starts anything: "--help", "--version" and "--check-install"
// print their text and exit, with no application object and so no display.
struct CommandLine {
    enum class Request { run, help, version, checkInstall };

    // The first of "-h"/"--help", "-v"/"--version" and "--check-install" among the arguments (the
    // program's name first), else run; nothing after "--" counts.
    static Request request(const std::vector<std::string>& arguments);
    static std::string helpText();
    static std::string versionText();
};

} // namespace qf
