#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

// The error-reporting client: a crash handler that leaves a report in the cache folder, and the
// upload of the reports a previous run left. Off under the test harness and whenever the build
// carries no usable project token.
struct ErrorTracking {
    struct Client {
        std::filesystem::path folder;
        // Empty: reports are only kept, the newest few.
        std::string endpoint;
        std::string token;
    };

    // Our client has no public service of its own: without a configured endpoint, reports stay local.
    static constexpr std::string_view defaultHost = "";

    static bool isTestRun();
    static bool isTestRun(const std::function<bool(const char*)>& hasVariable,
                          const std::vector<std::string>& arguments);

    static std::optional<std::string> projectToken();
    static std::optional<std::string> projectToken(std::string_view entry);

    static std::string host();
    static std::string host(std::string_view entry);

    // The client this build and run use; none when reporting is off.
    static std::optional<Client> configured();

    // At process start, in every launch: the crash handler, and nothing more.
    static void start();
    static void start(const Client& client);
    // Only in the process that owns the instance guard, so that a launch that just hands over to
    // the running one sends nothing: the upload (or pruning) of pending reports, in the background.
    static void sendPendingReports();
    static void sendPendingReports(const Client& client);
};

} // namespace qf
