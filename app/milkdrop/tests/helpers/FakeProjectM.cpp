// A projectM library that only logs its calls, one line each, to $QF_FAKE_PROJECTM_LOG. Frame calls
// (window size, audio, render) are logged the first time only, so the log stays short. With
// $QF_FAKE_PROJECTM_NULL set, create returns null. The third rendered frame asks for a preset
// switch, as projectM does when a preset's time is up. With $QF_FAKE_PROJECTM_STALL set, rendering
// never returns while the last loaded preset's path contains that text, as a preset whose shader
// never ends. Built once without the render function.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

using SwitchCallback = void (*)(bool, void*);

int token = 0;
SwitchCallback switchRequested = nullptr;
void* switchUser = nullptr;
bool sizeLogged = false;
bool audioLogged = false;
std::string lastPreset;

void log(const std::string& line)
{
    const char* path = std::getenv("QF_FAKE_PROJECTM_LOG");
    if (path == nullptr) {
        return;
    }
    const int file = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (file >= 0) {
        const std::string text = line + "\n";
        [[maybe_unused]] const ssize_t written = ::write(file, text.data(), text.size());
        ::close(file);
    }
}

} // namespace

#define QF_EXPORT extern "C" __attribute__((visibility("default")))

QF_EXPORT void* projectm_create()
{
    log("create");
    return std::getenv("QF_FAKE_PROJECTM_NULL") != nullptr ? nullptr : &token;
}

QF_EXPORT void projectm_destroy(void*)
{
    log("destroy");
}

QF_EXPORT void projectm_load_preset_file(void*, const char* path, bool smooth)
{
    lastPreset = path;
    log(std::string("loadPreset ") + path + (smooth ? " smooth" : " hard"));
}

QF_EXPORT void projectm_set_window_size(void*, std::size_t width, std::size_t height)
{
    if (!sizeLogged) {
        sizeLogged = true;
        log("setWindowSize " + std::to_string(width) + " " + std::to_string(height));
    }
}

#ifndef QF_FAKE_PROJECTM_WITHOUT_RENDER
QF_EXPORT void projectm_opengl_render_frame(void*)
{
    static int frames = 0;
    if (++frames == 1) {
        log("render");
    }
    const char* stall = std::getenv("QF_FAKE_PROJECTM_STALL");
    while (stall != nullptr && lastPreset.find(stall) != std::string::npos) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (frames == 3 && switchRequested != nullptr) {
        switchRequested(true, switchUser);
    }
}
#endif

QF_EXPORT void projectm_pcm_add_float(void*, const float* samples, std::uint32_t count, std::int32_t channels)
{
    if (!audioLogged) {
        audioLogged = true;
        log("addFloat " + std::to_string(count) + " " + std::to_string(channels) + " first " +
            std::to_string(static_cast<int>(samples[0])));
    }
}

QF_EXPORT void projectm_set_preset_duration(void*, double seconds)
{
    log("setPresetDuration " + std::to_string(static_cast<int>(seconds)));
}

QF_EXPORT void projectm_set_preset_switch_requested_event_callback(void*, SwitchCallback callback, void* user)
{
    switchRequested = callback;
    switchUser = user;
    log(std::string("setSwitchCallback") + (user != nullptr ? " with view" : " without view"));
}
