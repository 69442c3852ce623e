#include "app/diagnostics/StatusWatch.h"

#include "app/store/AppStore.h"

namespace qf {

std::shared_ptr<StatusWatch> StatusWatch::start(AppStore& store, PlaybackStatus held)
{
    auto watch = std::make_shared<StatusWatch>();
    watch->held_ = held;
    watch->saw(store.state().playback.status);
    // The store keeps its observers for good; this one goes quiet once the watch is gone.
    store.playbackObservers.push_back([weak = std::weak_ptr<StatusWatch>(watch)](const PlaybackState& playback) {
        if (const std::shared_ptr<StatusWatch> watching = weak.lock()) {
            watching->saw(playback.status);
        }
    });
    return watch;
}

std::optional<PlaybackStatus> StatusWatch::end()
{
    ended_ = true;
    return strayed_;
}

void StatusWatch::saw(PlaybackStatus status)
{
    // A queue played through loads each next song before it is heard: that is still playing on.
    const bool playingOn = held_ == PlaybackStatus::playing && status == PlaybackStatus::loading;
    if (!ended_ && !strayed_ && status != held_ && !playingOn) {
        strayed_ = status;
    }
}

} // namespace qf
