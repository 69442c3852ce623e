#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace qf {

// The MilkDrop visualizer process: this program started again with "--milkdrop-child", the ring
// path and the presets folder. It shows one window and ends when the window closes or the player
// goes away (status 0), when the ring or projectM is missing (1), when projectM makes no instance
// (2), when no OpenGL context can be had (3), or when a frame did not come back within the
// watchdog's limit (4). It keeps the path of the preset it loaded last in a file beside the ring,
// so that the player can tell which preset did not respond, and leaves out the presets the
// player lists under `unresponsivePresetsKey`.
struct MilkdropChild {
    static constexpr int missingStatus = 1;
    static constexpr int noOpenGLStatus = 3;
    static constexpr int unresponsiveStatus = 4;
    // The settings entry, shared by the player and the child, that lists presets that once did not respond.
    static constexpr std::string_view unresponsivePresetsKey = "MilkdropUnresponsivePresets";

    // The file that holds the path of the preset loaded last.
    static std::filesystem::path presetReportPath(const std::filesystem::path& ringPath)
    {
        return std::filesystem::path(ringPath) += ".preset";
    }

    // Runs the child with the projectM library named (nothing: not installed).
    [[noreturn]] static void run(const char* ringPath, const char* presetsPath,
                                 const std::optional<std::filesystem::path>& library);
};

} // namespace qf
