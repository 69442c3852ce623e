#pragma once

#include <optional>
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
    // The first argument that is neither an option of the program's or of Qt's nor the value of
    // one, if any; nothing after "--" counts. The program then says so and exits with status 2.
    static std::optional<std::string> unknownArgument(const std::vector<std::string>& arguments);
    static std::string unknownArgumentText(const std::string& argument);
    static std::string helpText();
    static std::string versionText();
};

} // namespace qf
