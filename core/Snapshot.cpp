#include "core/Snapshot.h"

#include "core/AppState.h"
#include "core/KeyedLists.h"

#include <algorithm>

namespace qf {
namespace {

// The longest upcoming queue a snapshot keeps; shuffling a whole library queues far more.
constexpr std::size_t maxUpNext = 200;

} // namespace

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
    const std::size_t kept = std::min(maxUpNext, state.playback.upNext.size());
    snapshot.upNext.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
        snapshot.upNext.push_back(state.playback.upNext[i].track);
    }
    snapshot.elapsed = state.playback.elapsed(now);
    snapshot.shuffle = state.playback.shuffle;
    snapshot.repeatMode = state.playback.repeatMode;
    return snapshot;
}

KeyedValue Snapshot::encode() const
{
    KeyedValue value = KeyedValue::dictionary({{"version", version},
                                               {"account", account},
                                               {"savedAt", KeyedValue::date(savedAt)},
                                               {"library", library.encode()},
                                               {"home", home.encode()}});
    if (nowPlaying) {
        value.set("nowPlaying", nowPlaying->encode());
    }
    if (context) {
        value.set("context", context->encode());
    }
    value.set("upNext", KeyedLists::encode(upNext));
    value.set("elapsed", elapsed);
    value.set("shuffle", shuffle);
    value.set("repeatMode", qf::encode(repeatMode));
    if (createdPlaylists) {
        value.set("createdPlaylists", KeyedLists::encode(*createdPlaylists));
    }
    return value;
}

Snapshot Snapshot::decode(const KeyedValue& value)
{
    Snapshot snapshot;
    snapshot.version = value.at("version").asInteger();
    snapshot.account = value.at("account").asString();
    snapshot.savedAt = value.at("savedAt").asDate();
    snapshot.library = Library::decode(value.at("library"));
    snapshot.home = Home::decode(value.at("home"));
    if (const KeyedValue* member = value.find("nowPlaying")) {
        snapshot.nowPlaying = Track::decode(*member);
    }
    if (const KeyedValue* member = value.find("context")) {
        snapshot.context = Collection::decode(*member);
    }
    snapshot.upNext = KeyedLists::decode<Track>(value.at("upNext"));
    snapshot.elapsed = value.at("elapsed").asReal();
    snapshot.shuffle = value.at("shuffle").asBool();
    snapshot.repeatMode = decodeRepeatMode(value.at("repeatMode"));
    if (const KeyedValue* member = value.find("createdPlaylists")) {
        snapshot.createdPlaylists = KeyedLists::decode<Collection>(*member);
    }
    return snapshot;
}

} // namespace qf
