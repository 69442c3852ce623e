#pragma once

#include <optional>
#include <sys/types.h>

namespace qf {

// CPU time read from the kernel, for the benchmarks that measure how quiet the app is.
struct CpuTime {
    // User and system milliseconds this process has used, all its threads together.
    static double ownMilliseconds();
    // The display server this process talks to over a local socket, when there is one.
    static std::optional<pid_t> displayServer();
    // User and system milliseconds another process has used, from /proc; none once it is gone.
    static std::optional<double> processMilliseconds(pid_t pid);
};

} // namespace qf
