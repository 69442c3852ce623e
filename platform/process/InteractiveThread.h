#pragma once

#include <cstdint>
#include <optional>

namespace qf {

// The scheduler's treatment of the thread that draws the interface. Its work comes in short
// bursts on a wake-up (a frame's tick, input, a reply); with the usual time slice of about 3 ms,
// such a wake-up on a core busy with other work (a build, a server, the app's own decoding)
// waits until that work's slice ends, so a frame that costs 1 ms arrives late.
struct InteractiveThread {
    // The slice asked for: the shortest the kernel grants. The thread's share of the processor
    // stays what its nice value gives; only how soon it runs after waking changes.
    static constexpr std::uint64_t sliceNanoseconds = 100'000;

    // Asks for the short slice for the calling thread, keeping its policy and nice value. Threads
    // and processes it starts afterwards keep the usual slice. False when the kernel refuses or
    // the thread is not under the normal policy (left as it is); kernels before Linux 6.12 take
    // the request and keep the usual slice.
    static bool markCurrent();

    // The calling thread's scheduling as the kernel reports it; the slice is 0 where the kernel
    // does not report one (before Linux 6.12).
    struct Scheduling {
        int policy = 0;
        int nice = 0;
        std::uint64_t sliceNanoseconds = 0;
    };
    static std::optional<Scheduling> current();
};

} // namespace qf
