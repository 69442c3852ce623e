#pragma once

namespace qf {

// The MilkDrop visualizer child process. The visualizer is not part of this build yet: the child
// ends at once with status 1, as it does when it cannot open what it needs.
struct MilkdropChild {
    [[noreturn]] static void run(const char* ringPath, const char* presetsPath);
};

} // namespace qf
