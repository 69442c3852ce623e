#include "platform/audio/AudioBackendLoader.h"

#include "platform/audio/AudioBackend.h"
#include "platform/process/ProgramModules.h"

#include <QPromise>

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

namespace qf {

namespace {

using Entry = const AudioBackend* (*)();

std::atomic<bool> answered{false};

std::string dlopenError()
{
    const char* text = dlerror();
    return text != nullptr ? text : "unknown error";
}

// The module at `path`, or why it is not one.
AudioBackendLoader::Result loadOne(const std::string& path)
{
    // Never closed: decoders and devices it made may live until exit.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return {nullptr, dlopenError()};
    }
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, AudioBackend::entryName));
    if (entry == nullptr) {
        return {nullptr, dlopenError()};
    }
    const AudioBackend* backend = entry();
    if (backend == nullptr || backend->version != AudioBackend::currentVersion) {
        return {nullptr, path + ": the module belongs to another version of the program"};
    }
    return {backend, {}};
}

} // namespace

const AudioBackendLoader::Result& AudioBackendLoader::shared()
{
    static const Result result = load(candidates());
    answered.store(true, std::memory_order_release);
    return result;
}

bool AudioBackendLoader::isLoaded()
{
    return answered.load(std::memory_order_acquire);
}

QFuture<void> AudioBackendLoader::loadInBackground()
{
    static const QFuture<void> loading = [] {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        QFuture<void> future = promise->future();
        std::thread([promise] {
            shared();
            promise->finish();
        }).detach();
        return future;
    }();
    return loading;
}

AudioBackendLoader::Result AudioBackendLoader::load(const std::vector<std::string>& candidates)
{
    std::optional<Result> firstFailure;
    bool failureOfExistingFile = false;
    for (const std::string& path : candidates) {
        Result result = loadOne(path);
        if (result.backend != nullptr) {
            return result;
        }
        std::error_code error;
        const bool exists = std::filesystem::exists(path, error);
        if (!firstFailure || (exists && !failureOfExistingFile)) {
            firstFailure = std::move(result);
            failureOfExistingFile = exists;
        }
    }
    return firstFailure ? *firstFailure : Result{nullptr, "no place to look for the module"};
}

std::vector<std::string> AudioBackendLoader::candidates()
{
    return programModuleCandidates(QF_AUDIO_BACKEND_NAME, QF_AUDIO_BACKEND_PATH);
}

} // namespace qf
