#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace qf {

// The eight entry points of projectM's 4.x C interface that MilkDrop uses, loaded at run time.
struct ProjectM {
    using Handle = void*;
    using SwitchCallback = void (*)(bool hardCut, void* user);

    Handle (*create)();
    void (*destroy)(Handle);
    void (*loadPreset)(Handle, const char* path, bool smoothTransition);
    void (*setWindowSize)(Handle, std::size_t width, std::size_t height);
    void (*render)(Handle);
    void (*addFloat)(Handle, const float* samples, std::uint32_t framesPerChannel, std::int32_t channels);
    void (*setPresetDuration)(Handle, double seconds);
    void (*setSwitchCallback)(Handle, SwitchCallback, void* user);

    // Loads the library (never unloaded) and looks up every entry point; nothing when the library
    // cannot be loaded or lacks one of them.
    static std::optional<ProjectM> load(const std::filesystem::path& library);
};

} // namespace qf
