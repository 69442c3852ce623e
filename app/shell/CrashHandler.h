#pragma once

#include <array>
#include <csignal>
#include <filesystem>
#include <string_view>

namespace qf {

// Writes a small report (signal, time, version) into a folder when the process dies of a fatal
// signal, then lets the signal end the process as it would have. The handler only makes
// async-signal-safe calls; everything it needs is prepared by install().
struct CrashHandler {
    static constexpr std::array<int, 5> fatalSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

    // Returns false when the folder cannot be made or its path is too long for the handler.
    static bool install(const std::filesystem::path& folder, std::string_view version);
};

} // namespace qf
