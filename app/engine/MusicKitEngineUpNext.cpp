// What follows the current track: the head staged in the player ahead of a load, the queue set
// or brought in line with the store's, and the rest appended in the background a chunk at a time.
#include "app/engine/MusicKitEngine.h"

#include "app/data/MusicService.h"
#include "app/engine/MusicKitEngineParts.h"
#include "platform/musickit/Deadline.h"

#include <malloc.h>

#include <algorithm>
#include <utility>

namespace qf {

using namespace musicKitEngineParts;

// Stages the current track and the head of the up-next list. It returns early when the same refs
// are already staged, and staged_ is set only after the player has prepared. Any failure or early
// return leaves nothing staged, so the load that follows starts from scratch.
QCoro::Task<> MusicKitEngine::stage(Track current, std::vector<Track> upNext)
{
    const std::vector<Track> head = headOf(upNext);
    std::vector<ItemRef> staging = refs(current, head);
    if (staged_ == staging) {
        co_return;
    }
    observe();
    // Cleared before the first await, so stagedFirst() never names a stage that is still in
    // progress or was abandoned.
    staged_.reset();
    try {
        std::vector<Track> tracks{current};
        tracks.insert(tracks.end(), head.begin(), head.end());
        const std::vector<std::pair<Track, Song>> resolved = co_await resolve(std::move(tracks));
        // Resolution may drop tracks it cannot find. Without the current track first, the queue
        // would start on the wrong song, so staging gives up.
        if (resolved.empty() || !(resolved.front().first == current)) {
            co_return;
        }
        known_.insert_or_assign(resolved.front().second.id.rawValue, current);
        // Shuffle is turned off so that the player plays the queue in exactly the resolved order.
        player_.state().setShuffleMode(MusicPlayerState::ShuffleMode::off);
        setQueue(resolved);
        auto prepare = player_.prepareToPlay();
        co_await bounded(std::move(prepare));
        staged_ = std::move(staging);
    } catch (...) {
        // Staging only saves time; the load that follows takes the normal path.
    }
}

// The current track's ref from the last completed stage, or nothing when none completed or a new
// stage began.
std::optional<ItemRef> MusicKitEngine::stagedFirst() const
{
    if (!staged_ || staged_->empty()) {
        return std::nullopt;
    }
    return staged_->front();
}

// Requires a non-empty list: its first song becomes the queue's starting entry.
void MusicKitEngine::setQueue(const std::vector<std::pair<Track, Song>>& resolved)
{
    std::vector<ApplicationMusicPlayer::QueueItem> items;
    items.reserve(resolved.size());
    for (const auto& pair : resolved) {
        items.emplace_back(pair.second);
    }
    player_.setQueue(std::move(items), resolved.front().second.id);
}

QCoro::Task<> MusicKitEngine::syncUpNext(std::vector<Track> tracks)
{
    // Stops any background append first, so it cannot add to the tail that is about to be
    // replaced.
    cancelExtension();
    const std::vector<std::pair<Track, Song>> resolved = co_await resolve(std::move(tracks));
    std::vector<ApplicationMusicPlayer::Entry> entries;
    entries.reserve(resolved.size());
    for (const auto& pair : resolved) {
        entries.emplace_back(MusicTrack(pair.second));
    }
    const auto current = player_.queue().currentEntry();
    // With no current entry, or a current entry missing from the list, the resolved songs are
    // discarded and the queue stays as it is.
    if (!current) {
        co_return;
    }
    const auto& all = player_.queue().entries();
    const auto found = std::find_if(all.begin(), all.end(), [&](const auto& entry) { return entry.id == current->id; });
    if (found != all.end()) {
        // Example: with five entries and the current one at index 1, entries 2 to 4 are replaced
        // by the new list.
        const auto after = static_cast<qsizetype>(found - all.begin()) + 1;
        player_.queue().replaceSubrange(after, static_cast<qsizetype>(all.size()), std::move(entries));
    }
}

void MusicKitEngine::cancelExtension()
{
    // Sets the flag of the running extension. Each appendTail makes a new flag, so an older loop
    // keeps seeing true and stops.
    if (appendCancelled_) {
        *appendCancelled_ = true;
    }
}

void MusicKitEngine::appendTail(std::vector<Track> tail)
{
    cancelExtension();
    if (tail.empty()) {
        return;
    }
    appendCancelled_ = std::make_shared<bool>(false);
    // The task holds only a QPointer to the engine and its own copy of the flag, so it can outlive
    // either. It is not awaited here.
    [](QPointer<MusicKitEngine> engine, std::vector<Track> tracks, std::shared_ptr<bool> cancelled) -> QCoro::Task<> {
        try {
            co_await append(std::move(engine), std::move(tracks), std::move(cancelled));
        } catch (...) {
            // The extension ends silently at its first failure.
        }
        // Resolving thousands of songs leaves much freed memory behind.
        malloc_trim(0);
    }(QPointer<MusicKitEngine>(this), std::move(tail), appendCancelled_);
}

QCoro::Task<> MusicKitEngine::append(QPointer<MusicKitEngine> engine, std::vector<Track> tracks,
                                     std::shared_ptr<bool> cancelled)
{
    // Example: were chunkSize 100, 250 tracks would go in chunks covering 0–99, 100–199 and
    // 200–249.
    for (std::size_t start = 0; start < tracks.size(); start += chunkSize) {
        if (*cancelled || !engine) {
            co_return;
        }
        const auto end = tracks.begin() + static_cast<std::ptrdiff_t>(std::min(start + chunkSize, tracks.size()));
        std::vector<Track> chunk(tracks.begin() + static_cast<std::ptrdiff_t>(start), end);
        // The service is held in a local shared_ptr, so it stays alive across the await even if
        // the engine goes away.
        std::shared_ptr<MusicService> service = engine->service_;
        std::vector<std::pair<Track, Song>> resolved = co_await service->songs(std::move(chunk));
        // Checked again after the await: the engine may be gone, or a newer sync or append may
        // have replaced the tail while the songs were resolved.
        if (*cancelled || !engine) {
            co_return;
        }
        std::vector<MusicTrack> songs;
        songs.reserve(resolved.size());
        for (auto& [track, song] : resolved) {
            engine->known_.insert_or_assign(song.id.rawValue, track);
            songs.emplace_back(std::move(song));
        }
        // A chunk that resolves to nothing adds nothing, and the loop moves on.
        if (!songs.empty()) {
            co_await appendToQueue(engine->player_, std::move(songs), engine->playerLimit_);
        }
    }
}

QCoro::Task<> MusicKitEngine::appendToQueue(ApplicationMusicPlayer& player, std::vector<MusicTrack> songs,
                                            std::chrono::milliseconds limit)
{
    auto insertion = completion(player.queue().insertAtTail(std::move(songs)));
    const std::optional<bool> answered = co_await awaitWithin(std::move(insertion), limit);
    // A timeout throws, which ends the whole extension through appendTail's catch.
    if (!answered) {
        throw ApplicationMusicPlayer::Error("The music player did not answer in time.");
    }
}

} // namespace qf
