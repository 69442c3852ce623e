#pragma once

#include "core/Collection.h"
#include "core/KeyedValue.h"
#include "core/LibraryTab.h"
#include "core/Track.h"

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

namespace qf {

// The user's library as four lists.
struct Library {
    std::vector<Track> songs;
    std::vector<Collection> albums;
    std::vector<Collection> artists;
    std::vector<Collection> playlists;

    // Artists are not consulted: a library of artists alone counts as not loaded.
    bool isEmpty() const { return songs.empty() && albums.empty() && playlists.empty(); }
    // What a tab's grid shows: the albums, the artists or the playlists (the songs tab has no grid).
    const std::vector<Collection>& collections(LibraryTab tab) const;

    // {"songs", "albums", "artists", "playlists"}; without the lists, each holds an empty list for a
    // writer that encodes their records one by one (BinaryPlist::Deferred).
    KeyedValue encode(bool withLists = true) const;
    // From a KeyedValue or, reading a file in place, a BinaryPlist::Node.
    template <class Value> static Library decode(const Value& value);
    // The same in two parts: the playlists alone, then the long lists (songs, albums and artists)
    // with no playlists. A launch shows its first frame with the first and reads the second after it.
    template <class Value> static Library decodePlaylists(const Value& value);
    template <class Value> static Library decodeLongLists(const Value& value);
    // Takes the songs, albums and artists of `lists`, keeping these playlists.
    void setLongLists(Library&& lists);
    // How many songs, albums and artists the encoded library has, without decoding any.
    template <class Value> static std::array<std::size_t, 3> longListCounts(const Value& value);

    bool operator==(const Library&) const = default;
};

} // namespace qf

template <> struct std::hash<qf::Library> {
    std::size_t operator()(const qf::Library& library) const;
};
