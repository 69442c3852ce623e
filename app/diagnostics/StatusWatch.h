#pragma once

#include "core/PlaybackStatus.h"

#include <memory>
#include <optional>

namespace qf {

class AppStore;

// Watches the store's playback status from its start to its end for the first status other than
// the one that is to hold throughout, as a benchmark of the app in one state needs: a player that
// stopped or paused halfway measures something else.
class StatusWatch {
public:
    // Starts watching; the status now counts as the first one seen.
    static std::shared_ptr<StatusWatch> start(AppStore& store, PlaybackStatus held);
    // The first status other than the held one seen since the start, if any; sees no more after.
    std::optional<PlaybackStatus> end();

private:
    void saw(PlaybackStatus status);

    PlaybackStatus held_ = PlaybackStatus::playing;
    bool ended_ = false;
    std::optional<PlaybackStatus> strayed_;
};

} // namespace qf
