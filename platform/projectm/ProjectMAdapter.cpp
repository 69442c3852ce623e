// projectM's 4.x C interface, the part MilkDrop uses, over projectM 3.1's C++ class. 3.1 has no
// "switch requested" event, so the instance's presets stay locked and the switch timing lives
// here: once a preset has run its duration, the switch callback is asked for the next one.

#include <libprojectM/projectM.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using SwitchCallback = void (*)(bool hardCut, void* user);

struct Instance {
    explicit Instance(const projectM::Settings& settings) : engine(settings, projectM::FLAG_DISABLE_PLAYLIST_LOAD) {}

    projectM engine;
    std::map<std::string, unsigned int> playlistIndex;
    double presetSeconds = 30;
    Clock::time_point presetStarted = Clock::now();
    SwitchCallback switchRequested = nullptr;
    void* switchUser = nullptr;
    std::size_t width = 0;
    std::size_t height = 0;
};

Instance* instance(void* handle)
{
    return static_cast<Instance*>(handle);
}

projectM::Settings settings()
{
    projectM::Settings settings;
    settings.meshX = 48;
    settings.meshY = 32;
    settings.fps = 60;
    settings.textureSize = 1024;
    settings.windowWidth = 800;
    settings.windowHeight = 480;
    settings.smoothPresetDuration = 3;
    // Switches are timed by the adapter; projectM's own timer never fires while presets are locked.
    settings.presetDuration = 3600;
    settings.hardcutEnabled = false;
    // Where the distribution keeps projectM's shared textures.
    settings.datadir = "/usr/share/projectM";
    settings.presetURL = "/usr/share/projectM/presets";
    settings.shuffleEnabled = false;
    return settings;
}

} // namespace

#define QF_EXPORT extern "C" __attribute__((visibility("default")))

QF_EXPORT void* projectm_create()
{
    try {
        auto* made = new Instance(settings());
        made->engine.setPresetLock(true);
        return made;
    } catch (const std::exception&) {
        return nullptr;
    }
}

QF_EXPORT void projectm_destroy(void* handle)
{
    // projectM 3.1's destructor reads memory it has already freed (and has corrupted the heap), so
    // an instance is never destroyed: it stops asking for presets and is kept aside, reachable,
    // until the process ends. A process makes one instance, or a few.
    if (Instance* self = instance(handle)) {
        self->switchRequested = nullptr;
        self->switchUser = nullptr;
        static auto* const retired = new std::vector<Instance*>();
        retired->push_back(self);
    }
}

QF_EXPORT void projectm_load_preset_file(void* handle, const char* path, bool smoothTransition)
{
    Instance* self = instance(handle);
    if (self == nullptr || path == nullptr) {
        return;
    }
    auto known = self->playlistIndex.find(path);
    if (known == self->playlistIndex.end()) {
        // One rating per rating type is expected; every preset is rated alike.
        const RatingList ratings(TOTAL_RATING_TYPES, 3);
        const unsigned int index = self->engine.addPresetURL(path, path, ratings);
        known = self->playlistIndex.emplace(path, index).first;
    }
    self->engine.selectPreset(known->second, !smoothTransition);
    self->presetStarted = Clock::now();
}

QF_EXPORT void projectm_set_window_size(void* handle, std::size_t width, std::size_t height)
{
    Instance* self = instance(handle);
    constexpr std::size_t largest = std::numeric_limits<int>::max();
    if (self == nullptr || width == 0 || height == 0 || width > largest || height > largest ||
        (width == self->width && height == self->height)) {
        return;
    }
    self->width = width;
    self->height = height;
    self->engine.projectM_resetGL(static_cast<int>(width), static_cast<int>(height));
}

QF_EXPORT void projectm_opengl_render_frame(void* handle)
{
    Instance* self = instance(handle);
    if (self == nullptr) {
        return;
    }
    const std::chrono::duration<double> shown = Clock::now() - self->presetStarted;
    if (self->switchRequested != nullptr && shown.count() >= self->presetSeconds) {
        self->presetStarted = Clock::now(); // asked once per duration, whether or not a preset loads
        self->switchRequested(false, self->switchUser);
    }
    self->engine.renderFrame();
}

QF_EXPORT void projectm_pcm_add_float(void* handle, const float* samples, std::uint32_t count, std::int32_t channels)
{
    Instance* self = instance(handle);
    // 3.1 counts floats, not frames, and takes at most an int of them.
    if (self == nullptr || samples == nullptr || count == 0 || count > std::numeric_limits<int>::max() / 2) {
        return;
    }
    if (channels == 2) {
        self->engine.pcm()->addPCMfloat_2ch(samples, static_cast<int>(count * 2));
    } else if (channels == 1) {
        self->engine.pcm()->addPCMfloat(samples, static_cast<int>(count));
    }
}

QF_EXPORT void projectm_set_preset_duration(void* handle, double seconds)
{
    if (Instance* self = instance(handle)) {
        self->presetSeconds = seconds;
    }
}

QF_EXPORT void projectm_set_preset_switch_requested_event_callback(void* handle, SwitchCallback callback, void* user)
{
    if (Instance* self = instance(handle)) {
        self->switchRequested = callback;
        self->switchUser = user;
    }
}
