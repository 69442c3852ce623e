/*
 * Loads the audio module at most once per process through a function-local static, and reports
 * whether that load has answered. loadInBackground reaches the same static from a detached thread,
 * so a caller can await the load instead of blocking. Whichever thread arrives first performs the
 * load, and the others wait on the static.
 */
#include "platform/audio/AudioBackendLoader.h"

#include "platform/audio/AudioBackend.h"
#include "platform/process/ProgramModules.h"

#include <QPromise>

#include <atomic>
#include <memory>
#include <thread>

namespace qf {

namespace {

// Set only after the static result exists; the release store pairs with the acquire load in
// isLoaded, so a true reading means the result is visible.
std::atomic<bool> answered{false};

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
    // The static makes every call return the one future, so no second thread is ever started.
    static const QFuture<void> loading = [] {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        QFuture<void> future = promise->future();
        // The thread shares ownership of the promise, so the promise stays alive until finish()
        // even after this lambda returns.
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
    LoadedModule<AudioBackend> module = loadProgramModule<AudioBackend>(candidates);
    return {module.table, std::move(module.error)};
}

std::vector<std::string> AudioBackendLoader::candidates()
{
    return programModuleCandidates(QF_AUDIO_BACKEND_NAME, QF_AUDIO_BACKEND_PATH);
}

} // namespace qf
