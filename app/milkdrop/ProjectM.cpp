/*
 * Opens the projectM library with dlopen and fills a ProjectM table of function pointers by
 * looking up each C entry point by name; a library that does not open, or a missing name, gives
 * nothing.
 */
#include "app/milkdrop/ProjectM.h"

#include <dlfcn.h>

namespace qf {
namespace {

template <typename Function> bool find(void* library, const char* name, Function& function)
{
    // Function is deduced from the member passed in, so each dlsym result is cast to that member's
    // own pointer type.
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

} // namespace

std::optional<ProjectM> ProjectM::load(const std::filesystem::path& library)
{
    // No dlclose follows, so every pointer looked up from this handle stays valid for the life of
    // the process.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return std::nullopt;
    }
    ProjectM api{};
    if (!find(handle, "projectm_create", api.create) || !find(handle, "projectm_destroy", api.destroy) ||
        !find(handle, "projectm_load_preset_file", api.loadPreset) ||
        !find(handle, "projectm_set_window_size", api.setWindowSize) ||
        !find(handle, "projectm_opengl_render_frame", api.render) ||
        !find(handle, "projectm_pcm_add_float", api.addFloat) ||
        !find(handle, "projectm_set_preset_duration", api.setPresetDuration) ||
        !find(handle, "projectm_set_preset_switch_requested_event_callback", api.setSwitchCallback)) {
        return std::nullopt;
    }
    return api;
}

} // namespace qf
