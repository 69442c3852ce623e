#pragma once

#include <string>
#include <vector>

namespace qf {

// The MilkDrop child's window is built into a module of its own beside the program, so that only
// the child process loads Qt's OpenGL library; the player itself never does. "--milkdrop-child"
// loads it and runs the child from it. Like the audio module, it is looked for next to the running
// program first, then in its private library folder, then where the build put it, never at a path
// from the environment.
struct MilkdropChildModule {
    // The module's entry: the child with the ring, the presets folder and the projectM library
    // (null: not installed). It never returns.
    using Entry = void (*)(const char* ringPath, const char* presetsPath, const char* libraryPath);
    static constexpr const char* entryName = "qf_milkdrop_child_run";

    struct Result {
        Entry entry = nullptr;
        std::string error; // why no module could be loaded
    };

    // Runs the child from the module and never returns; without a module that loads, the process
    // ends with MilkdropChild::missingStatus.
    [[noreturn]] static void run(const char* ringPath, const char* presetsPath);
    // The entry of the first of `candidates` that loads; the error names the last failure.
    static Result load(const std::vector<std::string>& candidates);
    // Where run() looks, in order.
    static std::vector<std::string> candidates();
};

} // namespace qf
