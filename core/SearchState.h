#pragma once

#include "core/Collection.h"
#include "core/Track.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qf {

// The search screen's state.
struct SearchState {
    std::string query; // exactly as typed, not trimmed
    std::vector<Track> library;
    std::vector<Collection> libraryCollections;
    std::vector<Track> catalogSongs;
    std::vector<Collection> catalogCollections;
    // A catalog search for the current query was asked for and no catalog list for it has arrived.
    bool catalogPending = false;
    // Why the catalog search for the current query failed; the catalog lists are empty then.
    std::optional<std::string> catalogFailure;
    std::vector<std::string> suggestions;

    bool operator==(const SearchState&) const = default;
};

} // namespace qf

template <> struct std::hash<qf::SearchState> {
    std::size_t operator()(const qf::SearchState& value) const;
};
