#pragma once

#include "core/Collection.h"
#include "core/PlaybackState.h"
#include "core/RandomEngine.h"
#include "core/Track.h"
#include "core/Uuid.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace qf {

// The pure queue operations on a playback state. They touch no engine, raise no generation and
// never fail: out-of-range indexes, unknown ids and empty lists leave the state unchanged.
// Every entry a rule creates gets a fresh id; entries it keeps or moves keep theirs.
struct QueueRules {
    // previous() steps back only when at most this much (seconds) of the current track has played.
    static constexpr double restartThreshold = 3.0;

    // A new queue with tracks[at] current, the tracks after it next (wrapped once under repeat
    // all, shuffled when shuffle is on) and the tracks before it as history; status loading.
    static void start(PlaybackState& state, std::vector<Track> tracks, std::int64_t at,
                      const std::optional<Collection>& context, double now, RandomEngine& random);
    // The tracks become the first entries of upNext, user-queued.
    static void playNext(PlaybackState& state, const std::vector<Track>& tracks, RandomEngine& random);
    // The tracks go after the leading user-queued block, user-queued.
    static void playLater(PlaybackState& state, const std::vector<Track>& tracks, RandomEngine& random);
    static void remove(PlaybackState& state, const Uuid& id);
    // toOffset counts rows as the user sees them, the moving entries included.
    static void move(PlaybackState& state, const std::vector<Uuid>& ids, std::int64_t toOffset);
    static void next(PlaybackState& state, double now, RandomEngine& random);
    // Steps back with at most restartThreshold played and a history; otherwise restarts.
    static void previous(PlaybackState& state, double now, RandomEngine& random);

    // The run of user-queued entries that leads upNext.
    static std::size_t leadingUserQueued(const std::vector<QueueEntry>& entries);
    // A random (version 4) id for a new queue entry.
    static Uuid freshId(RandomEngine& random);
    static QueueEntry freshEntry(const Track& track, bool isUserQueued, RandomEngine& random);
};

} // namespace qf
