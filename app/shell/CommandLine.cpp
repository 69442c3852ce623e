#include "app/shell/CommandLine.h"

#include "app/diagnostics/SelfTest.h"
#include "app/shell/BuildConfig.h"

namespace qf {

CommandLine::Request CommandLine::request(const std::vector<std::string>& arguments)
{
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

std::string CommandLine::helpText()
{
    // The names, wrapped under the option's description column.
    const std::string indent(30, ' ');
    std::string selfTests = indent + "NAME is one of";
    std::size_t lineStart = 0;
    const std::vector<std::string> names = SelfTest::names();
    for (std::size_t index = 0; index < names.size(); ++index) {
        const std::string word = " " + names[index] + (index + 1 < names.size() ? "," : "");
        if (selfTests.size() - lineStart + word.size() > 96) {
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
           "  --bench MODE                run a built-in benchmark and print \"BENCH {...}\"; MODE is\n"
           "                              search, scroll, scroll-grid, controls, pages, reopen, click,\n"
           "                              click-catalog, click-prepared, playing-artwork, or any\n"
           "                              other name for the time from play to sound\n"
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
