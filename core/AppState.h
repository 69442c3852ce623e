#pragma once

#include "core/AuthStatus.h"
#include "core/Collection.h"
#include "core/Home.h"
#include "core/ItemRef.h"
#include "core/Library.h"
#include "core/LoadStatus.h"
#include "core/PlaybackState.h"
#include "core/Route.h"
#include "core/SearchState.h"
#include "core/Shared.h"
#include "core/SongSort.h"
#include "core/Track.h"

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qf {

// The whole state the application's windows show; only Reducer::reduce writes it. The library
// and the cached collection tracks are shared between copies, so copying a state is cheap.
struct AppState {
    using CollectionTracks = std::unordered_map<ItemRef, std::vector<Track>>;

    AuthStatus auth = AuthStatus::unknown;
    // Why there is no access, as the user reads it: no developer token, how the sign-in ended, or
    // that Apple Music no longer accepts it. None while authorized.
    std::optional<std::string> authReason;
    // While a browser sign-in runs: the address of its page, for opening by hand, and what the
    // user should know of it.
    std::optional<std::string> signInAddress;
    std::optional<std::string> signInNotice;
    Route route = Route::Home{};
    std::vector<Route> backStack; // most recent last
    Shared<Library> library;      // songs in songSort order; playlists include provisional ones
    bool libraryLoaded = false;
    // Set while the restored snapshot's songs, albums and artists are still being read: how many
    // songs they have. A library load ends the wait.
    std::optional<std::size_t> restoringSongs;
    // The saved library did not read whole: its file is kept as it is, and nothing is saved over
    // it, until a library load succeeds.
    bool savedLibraryUnreadable = false;
    LoadStatus libraryLoad;
    SongSort songSort = SongSort::title;
    Home home;
    LoadStatus homeLoad;
    SearchState search;
    // An absent key means not loaded; a present list, even an empty one, counts as loaded.
    Shared<CollectionTracks> collectionTracks;
    // Why the tracks of a collection could not be loaded, by its reference, until a load is tried
    // again: the page says so with Retry instead of showing an empty list as if it were one.
    std::unordered_map<ItemRef, std::string> collectionFailures;
    PlaybackState playback;
    std::optional<std::string> notice;
    // Created here and not yet returned by a library load.
    std::vector<Collection> createdPlaylists;
    std::unordered_set<ItemRef> loved;
    // One mark per rating write still running, so overlapping writes for one ref keep it pending.
    std::unordered_multiset<ItemRef> lovePending;

    bool operator==(const AppState&) const = default;
};

} // namespace qf

template <> struct std::hash<qf::AppState> {
    std::size_t operator()(const qf::AppState& value) const;
};
