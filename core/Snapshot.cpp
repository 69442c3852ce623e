/*
 * Copies the parts of the live application state worth restoring into a Snapshot, turns it into a
 * keyed value with or without the library's lists, and reads it back from either a KeyedValue or a
 * binary plist node. A full decode reads the library's long lists first, then everything else
 * through decodeOutline, and joins the two with setLongLists. Decoding also reshapes values the
 * writer never produces. The explicit instantiations at the end provide the two value types the
 * templates are used with.
 */
#include "core/Snapshot.h"

#include "core/AppState.h"
#include "core/BinaryPlist.h"
#include "core/KeyedLists.h"

#include <algorithm>
#include <cmath>

namespace qf {

Snapshot Snapshot::make(std::string account, double savedAt, const AppState& state, double now)
{
    Snapshot snapshot;
    snapshot.account = std::move(account);
    snapshot.savedAt = savedAt;
    snapshot.library = *state.library;
    snapshot.home = state.home;
    snapshot.createdPlaylists = state.createdPlaylists;
    snapshot.nowPlaying = state.playback.current;
    snapshot.context = state.playback.context;
    // The queue is cut to its first maxUpNext entries: 5000 queued tracks keep 200, and 30 keep
    // all 30. Only each entry's track is stored.
    const std::size_t kept = std::min(maxUpNext, state.playback.upNext.size());
    snapshot.upNext.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
        snapshot.upNext.push_back(state.playback.upNext[i].track);
    }
    // The position is taken at `now` through the playback's elapsed(now) rather than copied as a
    // stored number.
    snapshot.elapsed = state.playback.elapsed(now);
    snapshot.shuffle = state.playback.shuffle;
    snapshot.repeatMode = state.playback.repeatMode;
    return snapshot;
}

bool Snapshot::isWorthSaving(const AppState& state)
{
    // A saved library that did not read whole stays in its file until a load replaces it.
    return !state.savedLibraryUnreadable &&
           (state.libraryLoaded || !state.library->isEmpty() || !state.library->artists.empty());
}

KeyedValue Snapshot::encode() const
{
    return encode(true);
}

KeyedValue Snapshot::encodeOutline() const
{
    return encode(false);
}

KeyedValue Snapshot::encode(bool withLists) const
{
    // Members are moved in: a braced list would copy the whole library tree once more.
    KeyedValue::Dictionary members;
    // Twelve is the count of members when every optional one is present, so emplace_back never
    // reallocates.
    members.reserve(12);
    members.emplace_back("version", version);
    members.emplace_back("account", account);
    members.emplace_back("savedAt", KeyedValue::date(savedAt));
    // With withLists false the library writes empty lists, which SnapshotStore then fills record
    // by record.
    members.emplace_back("library", library.encode(withLists));
    members.emplace_back("home", home.encode());
    if (nowPlaying) {
        members.emplace_back("nowPlaying", nowPlaying->encode());
    }
    if (context) {
        members.emplace_back("context", context->encode());
    }
    members.emplace_back("upNext", KeyedLists::encode(upNext));
    members.emplace_back("elapsed", elapsed);
    members.emplace_back("shuffle", shuffle);
    members.emplace_back("repeatMode", qf::encode(repeatMode));
    if (createdPlaylists) {
        members.emplace_back("createdPlaylists", KeyedLists::encode(*createdPlaylists));
    }
    return KeyedValue(std::move(members));
}

template <class Value> Snapshot Snapshot::decode(const Value& value)
{
    // The long lists go first: read after the outline, a large library took half as long again
    // when reads followed one another.
    Library longLists = Library::decodeLongLists(value.at("library"));
    // decodeOutline also decodes the library's playlists, so setLongLists only has to add songs,
    // albums and artists.
    Snapshot snapshot = decodeOutline(value);
    snapshot.library.setLongLists(std::move(longLists));
    return snapshot;
}

template <class Value> Snapshot Snapshot::decodeOutline(const Value& value)
{
    Snapshot snapshot;
    // Required keys are read with at and optional ones with find, matching encode, which writes
    // nowPlaying, context and createdPlaylists only when present.
    snapshot.version = value.at("version").asInteger();
    snapshot.account = value.at("account").asString();
    snapshot.savedAt = value.at("savedAt").asDate();
    snapshot.library = Library::decodePlaylists(value.at("library"));
    snapshot.home = Home::decode(value.at("home"));
    if (const auto member = value.find("nowPlaying")) {
        snapshot.nowPlaying = Track::decode(*member);
    }
    if (const auto member = value.find("context")) {
        snapshot.context = Collection::decode(*member);
    }
    // The same maxUpNext cap as make, so a file with a longer queue decodes as if make had written
    // it.
    snapshot.upNext = KeyedLists::decode<Track>(value.at("upNext"), maxUpNext);
    snapshot.elapsed = value.at("elapsed").asReal();
    // NaN and infinities fail isfinite, so NaN becomes 0, as does -3.
    if (!std::isfinite(snapshot.elapsed) || snapshot.elapsed < 0) {
        snapshot.elapsed = 0;
    }
    // A duration of 0 or less gives no bound; otherwise 400 seconds into a 240-second track
    // becomes 240.
    if (snapshot.nowPlaying && snapshot.nowPlaying->duration() > 0) {
        snapshot.elapsed = std::min(snapshot.elapsed, snapshot.nowPlaying->duration());
    }
    snapshot.shuffle = value.at("shuffle").asBool();
    snapshot.repeatMode = decodeRepeatMode(value.at("repeatMode"));
    if (const auto member = value.find("createdPlaylists")) {
        snapshot.createdPlaylists = KeyedLists::decode<Collection>(*member);
    }
    return snapshot;
}

template Snapshot Snapshot::decode(const KeyedValue&);
template Snapshot Snapshot::decode(const BinaryPlist::Node&);
template Snapshot Snapshot::decodeOutline(const KeyedValue&);
template Snapshot Snapshot::decodeOutline(const BinaryPlist::Node&);

} // namespace qf
