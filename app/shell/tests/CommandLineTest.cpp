/*
 * Table tests of CommandLine: which request a set of arguments makes, which argument is reported
 * as unknown, and whether the help and version texts list every option, self-test and bench mode.
 */
#include "app/shell/CommandLine.h"
#include "app/diagnostics/SelfTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qf {
namespace {

TEST(CommandLine, HelpAndVersionAreAnsweredWhereverTheyStandBeforeTwoDashes)
{
    using Request = CommandLine::Request;
    // The first argument is the program name and is never read, so a lone "--help" runs. Version
    // wins when both version and help appear, "--" ends option reading, and only exact names
    // count, so "--helpful" is no request.
    const std::vector<std::pair<std::vector<std::string>, Request>> cases = {
        {{"quillfern"}, Request::run},
        {{"quillfern", "--help"}, Request::help},
        {{"quillfern", "-h"}, Request::help},
        {{"quillfern", "--version"}, Request::version},
        {{"quillfern", "-v"}, Request::version},
        {{"quillfern", "--check-install"}, Request::checkInstall},
        {{"quillfern", "--bench", "search", "--version", "--help"}, Request::version},
        {{"quillfern", "--", "--help"}, Request::run},
        {{"--help"}, Request::run},
        {{"quillfern", "--helpful", "-platform", "offscreen"}, Request::run},
    };
    for (const auto& [arguments, expected] : cases) {
        EXPECT_EQ(CommandLine::request(arguments), expected) << ::testing::PrintToString(arguments);
    }
}

TEST(CommandLine, AnArgumentThatIsNoOptionOfTheProgramsOrOfQtsIsUnknown)
{
    // Self-test and bench options pass with their values, and a value is never taken for an
    // option. Qt's own options pass, "--style=fusion" included, while the program's options have
    // no "=" form and need two dashes. The first unknown argument is the one named, and nothing
    // after "--" is checked.
    const std::vector<std::pair<std::vector<std::string>, std::optional<std::string>>> cases = {
        {{"quillfern"}, std::nullopt},
        {{"quillfern", "--frobnicate"}, "--frobnicate"},
        {{"quillfern", "--selftest", "walk", "--shots", "/tmp/shots", "--selftest-writes-library"}, std::nullopt},
        // A measurement option's value is never read as an option, and one may stand last.
        {{"quillfern", "--bench", "--frobnicate"}, std::nullopt},
        {{"quillfern", "--first-frame-exit", "--bench"}, std::nullopt},
        {{"quillfern", "--bench", "cpu-home", "--bench-seconds", "2"}, std::nullopt},
        {{"quillfern", "--selftest", "playlist", "--selftest-seed", "7"}, std::nullopt},
        {{"quillfern", "-platform", "offscreen", "--style=fusion", "-reverse", "--helpful"}, "--helpful"},
        {{"quillfern", "stray"}, "stray"},
        {{"quillfern", "--first-frame-exit=1"}, "--first-frame-exit=1"},
        {{"quillfern", "-selftest", "walk"}, "-selftest"},
        {{"quillfern", "--", "--frobnicate"}, std::nullopt},
        {{"quillfern", "--milkdrop-child", "/tmp/ring", "/tmp/presets"}, std::nullopt},
    };
    for (const auto& [arguments, expected] : cases) {
        EXPECT_EQ(CommandLine::unknownArgument(arguments), expected) << ::testing::PrintToString(arguments);
    }
    // The message quotes the argument, points to --help and ends in a newline.
    EXPECT_EQ(CommandLine::unknownArgumentText("--frobnicate"),
              "quillfern: unknown option '--frobnicate'\nTry 'quillfern --help' for the list of options.\n");
}

TEST(CommandLine, HelpListsTheOptionsAndEverySelfTest)
{
    const std::string help = CommandLine::helpText();
    // Each option is looked for together with its placeholder, so the help must show the value an
    // option takes.
    for (const std::string option :
         {"--help", "--version", "--check-install", "--selftest NAME", "--bench MODE", "--selftest-writes-library",
          "--shots FOLDER", "--selftest-seed N", "--bench-seconds SECONDS", "--first-frame-exit"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    // The names come from SelfTest itself, so a new test is covered without editing this list.
    for (const std::string& name : SelfTest::names()) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
    for (const std::string mode : {"cpu-onboarding", "cpu-home", "cpu-paused", "cpu-playing", "cpu-spectrum"}) {
        EXPECT_NE(help.find(mode), std::string::npos) << mode;
    }
    // rfind at position 0 checks only that the text starts with the name and a space.
    EXPECT_EQ(CommandLine::versionText().rfind("Quillfern ", 0), 0u);
}

} // namespace
} // namespace qf
