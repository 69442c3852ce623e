#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

// Starts the error-reporting client once at process start: a crash handler that leaves a report in
// the cache folder, and the upload of the reports a previous run left. Off under the test harness
// and whenever the build carries no usable project token.
struct ErrorTracking {
    // Our client has no public service of its own: without a configured endpoint, reports stay local.
    static constexpr std::string_view defaultHost = "";

    static bool isTestRun();
    static bool isTestRun(const std::function<bool(const char*)>& hasVariable,
                          const std::vector<std::string>& arguments);

    static std::optional<std::string> projectToken();
    static std::optional<std::string> projectToken(std::string_view entry);

    static std::string host();
    static std::string host(std::string_view entry);

    // Uploads the reports a previous run left only when told to.
    static void start(bool sendPendingReports);
};

} // namespace qf
