#pragma once

#include "core/AuthStatus.h"
#include "core/Collection.h"
#include "core/EngineReport.h"
#include "core/Home.h"
#include "core/ItemRef.h"
#include "core/Library.h"
#include "core/Route.h"
#include "core/Snapshot.h"
#include "core/SongSort.h"
#include "core/Track.h"
#include "core/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace qf {

// Everything that can happen: user commands, loaded data, engine reports and failures, notices.
struct Action {
    // The snapshot saved by the previous run, read at launch. At a launch the library's long lists
    // (songs, albums and artists) are read after the first frame: the snapshot then holds none,
    // `restoringSongs` tells how many songs they have, and they follow in LibraryRestored.
    struct Restored {
        Snapshot snapshot;
        std::optional<std::size_t> restoringSongs = std::nullopt;
    };
    // The restored snapshot's songs, albums and artists; none when they could not be read.
    struct LibraryRestored {
        std::optional<qf::Library> longLists;
    };
    // With the reason there is no access, when there is one to tell.
    struct AuthChanged {
        AuthStatus status;
        std::optional<std::string> reason = std::nullopt;
    };
    struct Navigate {
        qf::Route route;
    };
    struct SortSongs {
        SongSort sort;
    };
    struct LibraryLoaded {
        qf::Library library;
    };
    struct HomeLoaded {
        qf::Home home;
    };
    // The tracks of a collection, or why they could not be loaded.
    struct CollectionLoaded {
        ItemRef ref;
        std::vector<Track> tracks;
        // Set when the load failed; the list is empty then and stands for nothing.
        std::optional<std::string> failure = std::nullopt;
    };
    struct SearchChanged {
        std::string text;
    };
    struct CatalogResults {
        std::string query;
        std::vector<Track> songs;
        std::vector<Collection> collections;
        // Set when the search failed; the lists are empty then and stand for nothing.
        std::optional<std::string> failure = std::nullopt;
    };
    struct CatalogSuggestions {
        std::string query;
        std::vector<std::string> terms;
        std::vector<Track> songs;
        std::vector<Collection> collections;
    };
    // Play tracks[at], the list being the new queue.
    struct Play {
        std::vector<Track> tracks;
        std::int64_t at = 0;
        std::optional<Collection> context;
    };
    // Play this already shuffled list from its start with shuffle on.
    struct ShuffleAll {
        std::vector<Track> tracks;
    };
    struct PlayCollection {
        Collection collection;
        bool shuffled = false;
    };
    struct Seek {
        double seconds = 0;
    };
    struct PlayNext {
        std::vector<Track> tracks;
    };
    struct PlayLater {
        std::vector<Track> tracks;
    };
    struct RemoveFromQueue {
        Uuid id;
    };
    struct MoveInQueue {
        std::vector<Uuid> ids;
        std::int64_t toOffset = 0;
    };
    // Carries the generation of the command it answers.
    struct EngineReport {
        qf::EngineReport report;
        std::int64_t generation = 0;
    };
    struct EngineFailed {
        std::string message;
        std::int64_t generation = 0;
    };
    struct CreatePlaylist {
        std::string name;
        std::vector<Track> tracks;
    };
    struct AddToPlaylist {
        Collection playlist;
        std::vector<Track> tracks;
    };
    struct PlaylistWriteFinished {
        ItemRef ref;
        std::optional<std::string> error;
    };
    // The service created the playlist that stood under the provisional reference.
    struct PlaylistCreated {
        ItemRef pending;
        Collection playlist;
    };
    struct SetLoved {
        Track track;
        bool loved = false;
    };
    struct LoveFinished {
        ItemRef ref;
        bool attempted = false;
        std::optional<std::string> error;
    };
    struct LovedLoaded {
        ItemRef ref;
        bool loved = false;
    };
    struct ShowNotice {
        std::string text;
    };
    struct LibraryLoadFailed {
        std::string reason;
    };
    // Both halves of Home failed.
    struct HomeLoadFailed {
        std::string reason;
    };
    // A browser sign-in started, its page at this address; sent again when its notice changes.
    struct SignInStarted {
        std::string address;
        // What the user should know of the sign-in: someone else was turned away, or no browser
        // could be opened safely.
        std::optional<std::string> notice;
    };
    struct ConnectTapped {};
    struct Back {};
    struct TogglePlayPause {};
    struct Next {};
    struct Previous {};
    struct ToggleShuffle {};
    struct CycleRepeat {};
    struct DismissNotice {};
    // Load again what failed: the user asked, or the network came back.
    struct Retry {};
    struct CancelSignIn {};
    struct DisconnectTapped {};

    using Value = std::variant<Restored, LibraryRestored, AuthChanged, Navigate, SortSongs, LibraryLoaded, HomeLoaded,
                               CollectionLoaded, SearchChanged, CatalogResults, CatalogSuggestions, Play, ShuffleAll,
                               PlayCollection, Seek, PlayNext, PlayLater, RemoveFromQueue, MoveInQueue, EngineReport,
                               EngineFailed, CreatePlaylist, AddToPlaylist, PlaylistWriteFinished, PlaylistCreated,
                               SetLoved, LoveFinished, LovedLoaded, ShowNotice, LibraryLoadFailed, HomeLoadFailed,
                               SignInStarted, ConnectTapped, Back, TogglePlayPause, Next, Previous, ToggleShuffle,
                               CycleRepeat, DismissNotice, Retry, CancelSignIn, DisconnectTapped>;

    Value value;

    template <class Case>
    requires std::is_constructible_v<Value, Case> Action(Case actionCase) : value(std::move(actionCase)) {}
};

} // namespace qf
