#pragma once

#include "core/Collection.h"
#include "core/Home.h"
#include "core/KeyedValue.h"
#include "core/Library.h"
#include "core/RepeatMode.h"
#include "core/Track.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qf {

struct AppState;

// The persisted part of the application state, restored at launch before the service answers.
struct Snapshot {
    // The only format version read or written.
    static constexpr std::int64_t currentVersion = 1;
    // A snapshot this old or older (seconds) is not used.
    static constexpr double maxAge = 1209600;
    // Nor one saved more than this long after the reading time: such a file would never expire.
    static constexpr double maxAhead = 86400;
    // The longest upcoming queue a snapshot keeps; shuffling a whole library queues far more.
    static constexpr std::size_t maxUpNext = 200;

    std::int64_t version = currentVersion;
    std::string account;
    double savedAt = 0; // seconds since 2001
    Library library;
    Home home;
    std::optional<Track> nowPlaying;
    std::optional<Collection> context;
    std::vector<Track> upNext; // at most 200
    double elapsed = 0;        // seconds into nowPlaying when the snapshot was built
    bool shuffle = false;
    RepeatMode repeatMode = RepeatMode::off;
    std::optional<std::vector<Collection>> createdPlaylists;

    // The state's library, Home, created playlists and queue for the account, stamped `savedAt`, with
    // the playback position extrapolated to `now`; the queue keeps its first 200 tracks.
    static Snapshot make(std::string account, double savedAt, const AppState& state, double now);
    // Whether the state holds a library, loaded or restored, worth a snapshot. One that holds
    // nothing (its load failed and no snapshot could be read) would put an empty library in place
    // of the file the next launch could still show; so would one whose saved library did not read
    // whole, until a load succeeds.
    static bool isWorthSaving(const AppState& state);

    // The snapshot file's keys; optionals only when present.
    KeyedValue encode() const;
    // The same with the library's lists left out: each holds an empty list, for SnapshotStore, which
    // writes their records one by one.
    KeyedValue encodeOutline() const;
    // From a KeyedValue or, reading a file in place, a BinaryPlist::Node. What the writer never
    // writes comes back as it would have: the queue cut to maxUpNext, an elapsed time that is not
    // finite or negative as 0 and one past the current track's duration as that duration.
    template <class Value> static Snapshot decode(const Value& value);
    // The same without the library's long lists (songs, albums and artists; see Library::decodeLongLists).
    template <class Value> static Snapshot decodeOutline(const Value& value);

    bool operator==(const Snapshot&) const = default;

private:
    KeyedValue encode(bool withLists) const;
};

} // namespace qf
