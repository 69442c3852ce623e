/*
 * Checks FixtureOptions::parse on one command line that names every option, and on lines it must
 * refuse by throwing FixtureOptions::Error.
 */
#include "tools/fixture-api/FixtureOptions.h"

#include <gtest/gtest.h>

namespace qf::fixture {
namespace {

TEST(FixtureOptions, readsEveryOptionAndKeepsRedirectUrlsWhole)
{
    // Port 0, host ::1 and 200000 songs are all values that must still be accepted.
    const auto options = FixtureOptions::parse({"--port",
                                                "0",
                                                "--host",
                                                "::1",
                                                "--seed",
                                                "9",
                                                "--songs",
                                                "200000",
                                                "--developer-token",
                                                "d",
                                                "--user-token",
                                                "u",
                                                "--status",
                                                "ratings=503",
                                                "--redirect",
                                                "played=http://127.0.0.1:1/x?a=b",
                                                "--delay-ms",
                                                "songs=25",
                                                "--fail",
                                                "x",
                                                "--malformed",
                                                "y",
                                                "--latency-ms",
                                                "150",
                                                "--listing-lag",
                                                "3"});
    EXPECT_EQ(options.port, 0);
    EXPECT_EQ(options.host, "::1");
    EXPECT_EQ(options.seed, 9u);
    EXPECT_EQ(options.songs, 200000u);
    EXPECT_EQ(options.developerToken, "d");
    EXPECT_EQ(options.userToken, "u");
    EXPECT_EQ(options.latency, std::chrono::milliseconds(150));
    EXPECT_EQ(options.playlistListingLag, 3u);
    // Each of the five fault options adds one fault, in command-line order: status, redirect,
    // delay, fail, malformed.
    ASSERT_EQ(options.faults.size(), 5u);
    EXPECT_EQ(options.faults[0].pattern, "ratings");
    EXPECT_EQ(options.faults[0].status, 503);
    EXPECT_EQ(options.faults[1].pattern, "played");
    // The '=' inside the URL's query stays part of the location instead of splitting the value
    // again.
    EXPECT_EQ(options.faults[1].location, "http://127.0.0.1:1/x?a=b");
    EXPECT_EQ(options.faults[2].delay, std::chrono::milliseconds(25));
}

TEST(FixtureOptions, refusesBadCommandLines)
{
    // Each line breaks one rule: the wildcard or a LAN host, a port of 70000 or one with letters,
    // songs outside 0 to 200000, a pattern that is not a valid regular expression, a status of 99
    // or none, a negative delay or latency, latency above 60000 ms, a lag above 1000 or not a
    // number, an empty token, an option without its value, an unknown option or a stray word.
    const std::vector<std::vector<std::string>> refused{
        {"--host", "0.0.0.0"},     {"--host", "192.168.1.4"},
        {"--port", "70000"},       {"--port", "12ab"},
        {"--songs", "200001"},     {"--songs", "-1"},
        {"--fail", "("},           {"--status", "x=99"},
        {"--status", "nocode"},    {"--delay-ms", "x=-5"},
        {"--latency-ms", "-1"},    {"--latency-ms", "60001"},
        {"--listing-lag", "1001"}, {"--listing-lag", "x"},
        {"--developer-token", ""}, {"--seed"},
        {"--unknown", "1"},        {"stray"},
    };
    for (const auto& arguments : refused) {
        // arguments[0] names the refused line in the failure message.
        EXPECT_THROW(FixtureOptions::parse(arguments), FixtureOptions::Error) << arguments[0];
    }
    try {
        // One message is checked word for word; it gives the allowed range and quotes the rejected
        // value.
        FixtureOptions::parse({"--songs", "200001"});
    } catch (const FixtureOptions::Error& error) {
        EXPECT_STREQ(error.what(), "--songs needs a whole number from 0 to 200000, not '200001'.");
    }
}

} // namespace
} // namespace qf::fixture
