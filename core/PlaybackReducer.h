#pragma once

#include "core/Action.h"
#include "core/AppState.h"
#include "core/Effect.h"
#include "core/EngineCommand.h"
#include "core/RandomEngine.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace qf {

// The playback half of the reducer: queue edits, transport commands and engine answers. Every
// command it issues raises the generation by one; engine answers older than the newest
// command are dropped.
class PlaybackReducer {
public:
    PlaybackReducer(AppState& state, double now, RandomEngine& random) : state_(state), now_(now), random_(random) {}

    std::vector<Effect> operator()(Action::Play&& action);
    std::vector<Effect> operator()(Action::ShuffleAll&& action);
    std::vector<Effect> operator()(const Action::PlayCollection& action);
    std::vector<Effect> operator()(const Action::Seek& action);
    std::vector<Effect> operator()(Action::PlayNext&& action);
    std::vector<Effect> operator()(Action::PlayLater&& action);
    std::vector<Effect> operator()(const Action::RemoveFromQueue& action);
    std::vector<Effect> operator()(const Action::MoveInQueue& action);
    std::vector<Effect> operator()(const Action::EngineReport& action);
    std::vector<Effect> operator()(const Action::EngineFailed& action);
    std::vector<Effect> operator()(const Action::TogglePlayPause& action);
    std::vector<Effect> operator()(const Action::Next& action);
    std::vector<Effect> operator()(const Action::Previous& action);
    std::vector<Effect> operator()(const Action::ToggleShuffle& action);
    std::vector<Effect> operator()(const Action::CycleRepeat& action);

private:
    // Folds an engine's report into the playback state.
    static void apply(const EngineReport& report, PlaybackState& playback, RandomEngine& random);

    std::vector<Effect> play(std::vector<Track> tracks, std::int64_t at, const std::optional<Collection>& context);
    std::vector<Effect> loadCurrent();
    std::vector<Effect> syncQueue();
    std::vector<Effect> issue(EngineCommand command);

    AppState& state_;
    double now_;
    RandomEngine& random_;
};

} // namespace qf
