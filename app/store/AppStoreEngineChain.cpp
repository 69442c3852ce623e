// The engine command chain: each command waits for the one before it and for the end of the run
// loop's pass, and reports back as an action carrying its generation.
#include "app/store/AppStore.h"

#include "app/store/AppStoreParts.h"
#include "app/store/RunLoopPass.h"
#include "platform/audio/AudioBackendLoader.h"

#include <QPointer>

#include <exception>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qf {

using storeParts::describe;

namespace {

// A command that gives an engine a track to play.
bool startsPlayback(const EngineCommand& command)
{
    return std::holds_alternative<EngineCommand::Load>(command.value) ||
           std::holds_alternative<EngineCommand::LoadCollection>(command.value) ||
           std::holds_alternative<EngineCommand::Resume>(command.value);
}

} // namespace

AppStoreEngine& AppStore::engine()
{
    if (!engine_) {
        engine_ = makeEngine_();
    }
    return *engine_;
}

void AppStore::runEngine(EngineCommand command, std::int64_t generation)
{
    // What these commands play needs the audio module: it loads while the command waits for its
    // turn and for the service.
    if (startsPlayback(command)) {
        AudioBackendLoader::loadInBackground();
    }
    const std::optional<TaskHandle> previous = engineTail_;
    engineTail_ = launch(
        [previous, command = std::move(command), generation](QPointer<AppStore> self, TaskHandle) -> QCoro::Task<> {
            if (previous) {
                co_await previous->finished();
            }
            co_await RunLoopPass::end();
            if (!self) {
                co_return;
            }
            std::optional<EngineReport> report;
            std::string failure;
            try {
                report = co_await self->perform(command);
            } catch (const std::exception& error) {
                failure = describe(error);
            }
            if (!self) {
                co_return;
            }
            self->lastCompletedGeneration_ = generation;
            if (report) {
                self->send(Action::EngineReport{std::move(*report), generation});
            } else {
                self->send(Action::EngineFailed{failure, generation});
            }
        });
}

QCoro::Task<EngineReport> AppStore::perform(EngineCommand command)
{
    const PlaybackState playback = state_.playback;
    AppStoreEngine& router = engine();
    if (startsPlayback(command) && !router.hasActiveEngine() && playback.repeatMode != RepeatMode::off) {
        // A repeat mode restored at launch reaches the engines before their first track.
        EngineCommand repeat = EngineCommand::SetRepeat{playback.repeatMode};
        co_await router.perform(std::move(repeat));
    }
    if (std::holds_alternative<EngineCommand::Resume>(command.value) && !router.report().current && playback.current) {
        // After a restored launch no engine holds the track yet: load the restored queue and go
        // to where the user left off.
        std::vector<Track> upNext;
        upNext.reserve(playback.upNext.size());
        for (const QueueEntry& entry : playback.upNext) {
            upNext.push_back(entry.track);
        }
        // Commands are named before they are awaited: GCC 12 destroys temporaries inside a
        // co_await expression twice.
        EngineCommand load = EngineCommand::Load{*playback.current, std::move(upNext), true};
        EngineReport report = co_await router.perform(std::move(load));
        if (playback.position.anchor > 1.0) {
            EngineCommand seek = EngineCommand::Seek{playback.position.anchor};
            report = co_await router.perform(std::move(seek));
        }
        co_return report;
    }
    EngineReport report = co_await router.perform(std::move(command));
    co_return report;
}

} // namespace qf
