#pragma once

#include <filesystem>
#include <optional>

namespace qf {

// The MilkDrop visualizer process: this program started again with "--milkdrop-child", the ring
// path and the presets folder. It shows one window and ends when the window closes or the player
// goes away (status 0), when the ring or projectM is missing (1), when projectM makes no instance
// (2), or when no OpenGL context can be had (3).
struct MilkdropChild {
    static constexpr int missingStatus = 1;
    static constexpr int noOpenGLStatus = 3;

    // Runs the child with the projectM library named (nothing: not installed).
    [[noreturn]] static void run(const char* ringPath, const char* presetsPath,
                                 const std::optional<std::filesystem::path>& library);
};

} // namespace qf
