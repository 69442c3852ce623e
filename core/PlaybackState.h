#pragma once

#include "core/Collection.h"
#include "core/ItemRef.h"
#include "core/KeyedValue.h"
#include "core/PlaybackStatus.h"
#include "core/Position.h"
#include "core/QueueEntry.h"
#include "core/RepeatMode.h"
#include "core/Track.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qf {

// What is playing: the playback part of the application state. A default-constructed state is the
// fresh state.
struct PlaybackState {
    // How long the current track plays here when that differs from its own duration: an Apple
    // Music song plays only its preview. Kept with the track it belongs to, so a track made current
    // since then has none.
    struct AudibleLength {
        ItemRef track;
        double seconds = 0;
        bool operator==(const AudibleLength&) const = default;
    };

    PlaybackStatus status = PlaybackStatus::stopped;
    std::optional<Track> current;      // has no queue entry
    std::optional<Collection> context; // what the queue was started from
    std::vector<QueueEntry> upNext;    // play order; user-queued entries lead
    std::vector<QueueEntry> history;   // oldest first
    Position position = Position::zero();
    bool shuffle = false;
    RepeatMode repeatMode = RepeatMode::off;
    std::int64_t generation = 0;                // number of the last engine command issued
    std::optional<std::string> error;           // last engine failure, shown to the user
    std::optional<AudibleLength> audibleLength; // not saved: the engine tells it again

    // A track that is still loading counts as playing.
    bool isPlaying() const { return status == PlaybackStatus::loading || status == PlaybackStatus::playing; }

    // The length of what plays of the current track: its audible length, else its duration; 0
    // without one.
    double length() const;
    // The position's elapsed time, capped at the current track's length when there is one.
    double elapsed(double now) const;

    // Keys equal to the field names; optionals only when present.
    KeyedValue encode() const;
    static PlaybackState decode(const KeyedValue& value);

    bool operator==(const PlaybackState&) const = default;
};

} // namespace qf

template <> struct std::hash<qf::PlaybackState> {
    std::size_t operator()(const qf::PlaybackState& state) const;
};
