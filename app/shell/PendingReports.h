#pragma once

#include <QCoroTask>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

// The crash reports a previous run left in the report folder, and their upload.
struct PendingReports {
    struct Report {
        int signal = 0;
        std::string signalName;
        // Seconds since 1970, as the handler could read them.
        std::int64_t time = 0;
        std::string version;
        bool operator==(const Report&) const = default;
    };

    static constexpr std::size_t keptLocally = 20;
    static constexpr std::uintmax_t largestReport = 4096;
    // The whole answer to one report, however steadily it comes.
    static constexpr std::chrono::milliseconds answerTimeLimit{20000};

    // Nothing for text that is not a whole report.
    static std::optional<Report> parse(std::string_view text);
    // Oldest first.
    static std::vector<std::filesystem::path> list(const std::filesystem::path& folder);
    static std::string json(const Report& report, std::string_view token);
    // Posts each report to the endpoint, one after another on the calling thread's event loop, and
    // deletes it once accepted; unreadable reports are deleted, rejected ones kept for the next
    // launch. An answer that does not end within timeLimit ends the sending. Completes with how
    // many were accepted.
    static QCoro::Task<int> send(std::filesystem::path folder, std::string endpoint, std::string token,
                                 std::chrono::milliseconds timeLimit = answerTimeLimit);
    // Deletes all but the newest reports.
    static void prune(const std::filesystem::path& folder, std::size_t keep);
};

} // namespace qf
