// Staging and shuffle: what is likely to play next is prepared ahead of the user's choice, and the
// library's shuffle is drawn once for both the staging and the Shuffle All it stands for.
#include "app/store/AppStore.h"

#include "app/engine/EngineRouter.h"
#include "platform/audio/AudioBackendLoader.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace qf {

using namespace std::chrono_literals;

// Shuffles with random_, keeps at most shuffleLimit tracks, and swaps the first track whose ref is
// not local to the front. Example: [L1, L2, S3, S4] becomes [S3, L2, L1, S4]. If every track is
// local, the order stays as shuffled.
std::vector<Track> AppStore::shuffled(std::vector<Track> tracks)
{
    std::shuffle(tracks.begin(), tracks.end(), random_);
    if (tracks.size() > shuffleLimit) {
        tracks.erase(tracks.begin() + static_cast<std::ptrdiff_t>(shuffleLimit), tracks.end());
    }
    const auto firstPlayable =
        std::find_if(tracks.begin(), tracks.end(), [](const Track& track) { return !track.ref().isLocal(); });
    if (firstPlayable != tracks.end() && firstPlayable != tracks.begin()) {
        std::iter_swap(tracks.begin(), firstPlayable);
    }
    return tracks;
}

// Does the same as stage, but first starts loading the audio backend in the background.
TaskHandle AppStore::stageLikely(std::vector<Track> selection, std::int64_t row, bool shuffle)
{
    AudioBackendLoader::loadInBackground();
    return stage(std::move(selection), row, shuffle);
}

// Only one staging waits at a time: a new call cancels the one before it.
TaskHandle AppStore::stage(std::vector<Track> selection, std::int64_t row, bool shuffle)
{
    if (stageTask_) {
        stageTask_->cancel();
    }
    stageTask_ = launch(
        [selection = std::move(selection), row, shuffle](QPointer<AppStore> self, TaskHandle handle) -> QCoro::Task<> {
            // With no selection it waits 1000 ms, otherwise 150 ms, so quick successive choices
            // cancel each other before any staging.
            co_await self->sleep_(handle, selection.empty() ? 1000ms : 150ms);
            // Nothing is staged once an engine reports a current track.
            if (handle.isCancelled() || !self || self->engine().report().current) {
                co_return;
            }
            std::vector<Track> likely;
            // Example: 5 selected tracks with row 2 stage tracks 2 to 4. Otherwise it stages the
            // current track and the queue, or, when shuffling or with nothing current, the
            // library's shuffle.
            if (row >= 0 && row < static_cast<std::int64_t>(selection.size())) {
                likely.assign(selection.begin() + row, selection.end());
            } else if (!shuffle && self->state_.playback.current) {
                likely.push_back(*self->state_.playback.current);
                for (const QueueEntry& entry : self->state_.playback.upNext) {
                    likely.push_back(entry.track);
                }
            } else {
                // The shuffle is drawn once and kept, so later stagings and Shuffle All use the
                // same order.
                if (self->likelyShuffle_.empty()) {
                    self->likelyShuffle_ = self->shuffled(self->state_.library->songs);
                }
                likely = self->likelyShuffle_;
            }
            if (likely.empty()) {
                co_return;
            }
            const Track first = likely.front();
            const std::vector<Track> rest(likely.begin() + 1, likely.end());
            // The staging joins the engine chain. It waits for the last engine command and then
            // becomes the tail, so commands sent later wait for it.
            const std::optional<TaskHandle> previous = self->engineTail_;
            const TaskHandle staging =
                self->launch([previous, first, rest](QPointer<AppStore> store, TaskHandle) -> QCoro::Task<> {
                    if (previous) {
                        co_await previous->finished();
                    }
                    // Checked after waiting, because an earlier command may have started an engine
                    // by then. A local first track is never staged.
                    if (store && !store->engine().hasActiveEngine() && !first.ref().isLocal()) {
                        std::vector<Track> run = EngineRouter::split(rest, first).run;
                        co_await store->engine().stage(first, std::move(run));
                    }
                });
            self->engineTail_ = staging;
            co_await staging.finished();
        });
    return *stageTask_;
}

void AppStore::shuffleLibrary()
{
    // Takes the prepared shuffle so that Shuffle All plays what was staged. Emptying the cache
    // makes the next staging draw a new order. Nothing is sent for an empty library.
    std::vector<Track> list = likelyShuffle_.empty() ? shuffled(state_.library->songs) : std::move(likelyShuffle_);
    likelyShuffle_.clear();
    if (!list.empty()) {
        send(Action::ShuffleAll{std::move(list)});
    }
}

} // namespace qf
