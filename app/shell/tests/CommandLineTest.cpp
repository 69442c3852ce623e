#include "app/shell/CommandLine.h"
#include "app/diagnostics/SelfTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf {
namespace {

TEST(CommandLine, HelpAndVersionAreAnsweredWhereverTheyStandBeforeTwoDashes)
{
    using Request = CommandLine::Request;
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

TEST(CommandLine, HelpListsTheOptionsAndEverySelfTest)
{
    const std::string help = CommandLine::helpText();
    for (const std::string option : {"--help", "--version", "--check-install", "--selftest NAME", "--bench MODE",
                                     "--selftest-writes-library", "--shots FOLDER", "--first-frame-exit"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    for (const std::string& name : SelfTest::names()) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
    EXPECT_EQ(CommandLine::versionText().rfind("Quillfern ", 0), 0u);
}

} // namespace
} // namespace qf
