/*
 * Reads the raw process arguments. request picks help, version, check-install or a normal run.
 * unknownArgument finds the first argument that neither this program nor Qt accepts. The text
 * functions build the messages printed for those cases. Both scans skip the program name at index
 * 0 and stop at "--".
 */
#include "app/shell/CommandLine.h"

#include "app/diagnostics/SelfTest.h"
#include "app/shell/BuildConfig.h"

#include <set>
#include <string_view>

namespace qf {

CommandLine::Request CommandLine::request(const std::vector<std::string>& arguments)
{
    // The first matching flag wins: "-v -h" yields version, and nothing after "--" is looked at.
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument == "--") {
            break;
        }
        if (argument == "-h" || argument == "--help") {
            return Request::help;
        }
        if (argument == "-v" || argument == "--version") {
            return Request::version;
        }
        if (argument == "--check-install") {
            return Request::checkInstall;
        }
    }
    return Request::run;
}

std::optional<std::string> CommandLine::unknownArgument(const std::vector<std::string>& arguments)
{
    // The MilkDrop window is this program started again with the ring's and the presets' paths.
    if (arguments.size() >= 2 && arguments[1] == "--milkdrop-child") {
        // Every other argument of that child run goes unchecked.
        return std::nullopt;
    }
    // The static sets are built once. std::less<> lets contains take a string_view without
    // building a std::string.
    static const std::set<std::string, std::less<>> flags = {
        "-h", "--help", "-v", "--version", "--check-install", "--selftest-writes-library", "--first-frame-exit",
        // Qt's own.
        "-reverse", "-nograb", "-dograb", "-sync", "-widgetcount", "-testability"};
    static const std::set<std::string, std::less<>> withValue = {
        "--selftest", "--shots", "--selftest-seed", "--bench", "--bench-seconds",
        // Qt's own.
        "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry", "-geometry",
        "-qwindowicon", "-icon", "-qwindowtitle", "-title", "-session", "-display", "-name", "-style", "-stylesheet",
        "-qmljsdebugger"};
    // Qt also takes its options with two dashes.
    const auto known = [](const std::set<std::string, std::less<>>& names, std::string_view name) {
        // A double-dash name also matches its one-dash form. "--platform" loses one dash to become
        // "-platform", which is known, while "--selftest" matches directly.
        return names.contains(name) || (name.starts_with("--") && names.contains(name.substr(1)));
    };
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        if (argument == "--") {
            break;
        }
        // For "--bench=scroll" the name is "--bench"; without an equals sign the whole argument is
        // the name.
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        // An option that takes a value, written as "--bench scroll", skips the next argument. If
        // it is the last argument, the increment simply ends the loop.
        if (known(withValue, name)) {
            // The value follows, unless it came after an equals sign.
            index += equals == std::string_view::npos ? 1 : 0;
        } else if (!known(flags, name) || equals != std::string_view::npos) {
            // A name found in neither set is returned whole as the unknown argument. So is a flag
            // given a value, such as "--help=yes".
            return std::string(argument);
        }
    }
    return std::nullopt;
}

std::string CommandLine::unknownArgumentText(const std::string& argument)
{
    // Anything beginning with a dash is called an option. Anything else, such as a stray file
    // name, is an unexpected argument.
    const bool option = argument.starts_with('-');
    return "quillfern: " + std::string(option ? "unknown option" : "unexpected argument") + " '" + argument +
           "'\nTry 'quillfern --help' for the list of options.\n";
}

std::string CommandLine::helpText()
{
    // The names, wrapped under the option's description column.
    const std::string indent(30, ' ');
    // The first line's length includes the 30-space indent, so after "NAME is one of" it is 44
    // characters. A word that would push the current line past 96 starts a new indented line,
    // without its leading space.
    std::string selfTests = indent + "NAME is one of";
    std::size_t lineStart = 0;
    // The list follows SelfTest::names in order, with a comma after every name but the last.
    const std::vector<std::string> names = SelfTest::names();
    for (std::size_t index = 0; index < names.size(); ++index) {
        const std::string word = " " + names[index] + (index + 1 < names.size() ? "," : "");
        if (selfTests.size() - lineStart + word.size() > 96) {
            // lineStart points just past the newline, so the next length check measures only the
            // new line.
            lineStart = selfTests.size() + 1;
            selfTests += "\n" + indent + word.substr(1);
        } else {
            selfTests += word;
        }
    }
    return "Usage: quillfern [OPTION]...\n"
           "A quiet player for Apple Music and your own music files.\n"
           "\n"
           "  -h, --help                  show this help and exit\n"
           "  -v, --version               show the version and exit\n"
           "  --check-install             show where the modules, the MilkDrop library and the display\n"
           "                              font are found, and exit (with status 1 when one is missing)\n"
           "\n"
           "Measurement runs start beside a Quillfern that is already open, leave its crash\n"
           "reports and updates alone, and print one result line:\n"
           "  --selftest NAME             run a built-in self-test and print \"SELFTEST {...}\";\n" +
           selfTests +
           "\n"
           "  --selftest-writes-library   let the playlist self-test write to the account's library\n"
           "  --shots FOLDER              where the shots self-test saves its window images\n"
           "  --selftest-seed N           the seed of the playlist self-test's song choice, to repeat a run\n"
           "  --bench MODE                run a built-in benchmark and print \"BENCH {...}\"; MODE is\n"
           "                              search, scroll, scroll-grid, controls, pages, reopen, click,\n"
           "                              click-catalog, click-prepared, playing-artwork, the CPU\n"
           "                              time of a quiet app in cpu-onboarding, cpu-home, cpu-paused,\n"
           "                              cpu-playing and cpu-spectrum, or any other name for the time\n"
           "                              from play to sound\n"
           "  --bench-seconds SECONDS     how long the cpu-* modes measure (default 10)\n"
           "  --first-frame-exit          print \"FIRST_FRAME_MS n\" once the window is drawn, then quit\n"
           "\n"
           "Qt's own options, such as -platform NAME, are accepted too.\n"
           "Environment: QUILLFERN_DEVELOPER_TOKEN and QUILLFERN_MUSIC_USER_TOKEN set the Apple Music\n"
           "tokens; QUILLFERN_MUSIC_FOLDER the folder of your own music files.\n";
}

std::string CommandLine::versionText()
{
    return std::string("Quillfern ") + buildConfig::version + "\n";
}

} // namespace qf
