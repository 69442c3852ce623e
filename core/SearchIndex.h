#pragma once

#include "core/Collection.h"
#include "core/Track.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

// Local library search over the folded search keys that tracks carry. Matching is case-, diacritic-
// and width-insensitive, needs every query word, and ranks tracks by where the first word occurs.
struct SearchIndex {
    static std::string fold(std::string_view text);

    // The folded query split at U+0020, without empty pieces.
    static std::vector<std::string> words(std::string_view query);

    // Tracks holding every word: first those whose title part begins with the first word, then those
    // whose title part contains it, then the rest; each tier in input order; at most `limit`.
    static std::vector<Track> match(std::string_view query, const std::vector<Track>& tracks, std::size_t limit);

    // The first `limit` collections, in input order, whose folded title and subtitle hold every word.
    static std::vector<Collection> matchCollections(std::string_view query, const std::vector<Collection>& collections,
                                                    std::size_t limit);
};

} // namespace qf
