/*
 * Keeps process-wide device state in one mutex-guarded registry: the chosen name, every attached
 * SdlAudioOutput and the silent-output handler. choose() records a name and moves each attached
 * output to it; device listing and the silent check ask the audio backend.
 */
#include "platform/audio/OutputDevices.h"

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioBackendLoader.h"
#include "platform/audio/SdlAudioOutput.h"

#include <algorithm>
#include <mutex>

namespace qf {
namespace {

struct Registry {
    std::mutex mutex;
    std::string chosen;
    std::vector<SdlAudioOutput*> outputs;
    std::function<void()> silentOutput;
};

Registry& registry()
{
    // Allocated once and never deleted, so the registry stays usable during static destruction.
    static Registry* shared = new Registry();
    return *shared;
}

} // namespace

std::vector<std::string> OutputDevices::available()
{
    std::vector<std::string> names;
    const AudioBackendLoader::Result& module = AudioBackendLoader::shared();
    if (module.backend != nullptr) {
        module.backend->listOutputs(names);
    }
    return names;
}

std::string OutputDevices::chosen()
{
    Registry& shared = registry();
    const std::lock_guard guard(shared.mutex);
    return shared.chosen;
}

void OutputDevices::choose(const std::string& name)
{
    Registry& shared = registry();
    const std::lock_guard guard(shared.mutex);
    // Choosing the current name again moves no output.
    if (name == shared.chosen) {
        return;
    }
    shared.chosen = name;
    // moveTo runs with the mutex held, so an attach or detach waits until every output has moved.
    for (SdlAudioOutput* output : shared.outputs) {
        output->moveTo(name);
    }
}

void OutputDevices::onSilentOutput(std::function<void()> handler)
{
    Registry& shared = registry();
    const std::lock_guard guard(shared.mutex);
    shared.silentOutput = std::move(handler);
}

void OutputDevices::reportSilentOutput()
{
    // Copied under the lock and called outside it, so the handler may itself call onSilentOutput
    // without deadlocking.
    std::function<void()> handler;
    {
        Registry& shared = registry();
        const std::lock_guard guard(shared.mutex);
        handler = shared.silentOutput;
    }
    if (handler) {
        handler();
    }
}

bool OutputDevices::playsSilently()
{
    // Before the module has loaded this answers false without touching it.
    if (!AudioBackendLoader::isLoaded()) {
        return false;
    }
    const AudioBackendLoader::Result& module = AudioBackendLoader::shared();
    return module.backend != nullptr && module.backend->playsSilently();
}

void OutputDevices::attach(SdlAudioOutput* output)
{
    Registry& shared = registry();
    const std::lock_guard guard(shared.mutex);
    shared.outputs.push_back(output);
}

void OutputDevices::detach(SdlAudioOutput* output)
{
    Registry& shared = registry();
    const std::lock_guard guard(shared.mutex);
    shared.outputs.erase(std::remove(shared.outputs.begin(), shared.outputs.end(), output), shared.outputs.end());
}

} // namespace qf
