#pragma once

#include "tools/fixture-api/FaultRules.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qf::fixture {

// The command line of quillfern-fixture-api.
struct FixtureOptions {
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    std::string host = "127.0.0.1";
    // 0 asks for any free port.
    int port = 39213;
    std::uint64_t seed = 1;
    std::size_t songs = 600;
    std::string developerToken = "demo-developer-token";
    std::string userToken = "demo-user-token";
    std::optional<std::string> localFolder;
    // Added to every answer, as a real connection's round trip; requests wait theirs side by side.
    std::chrono::milliseconds latency{0};
    // How many further listings of the library's playlists leave out a playlist created here.
    std::size_t playlistListingLag = 0;
    std::vector<FaultRules::Rule> faults;
    bool help = false;

    // Throws Error with a message for the user on a bad command line, including a host that is
    // not a loopback address and a fault pattern that is not a regular expression.
    static FixtureOptions parse(const std::vector<std::string>& arguments);
    static const char* usage();
};

} // namespace qf::fixture
