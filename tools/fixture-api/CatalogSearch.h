#pragma once

#include "tools/fixture-api/account/DemoAccount.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qf::fixture {

// Finds catalog items for a search term: every word of the term must begin a word of the item's
// name, artist or album, ignoring case and common accents. Items whose name begins with the
// whole term come first; otherwise catalog order holds.
class CatalogSearch {
public:
    enum class Type { songs, albums, artists, playlists, stations };

    explicit CatalogSearch(const DemoAccount& account);

    // At most maxCount matches of one type, best first.
    std::vector<std::uint32_t> find(Type type, std::string_view term, std::size_t maxCount) const;

    // Lower case, accents removed, every run of other characters turned into one space.
    static std::string fold(std::string_view text);

private:
    struct Entry {
        std::string name;
        std::string words;
    };
    const std::vector<Entry>& entries(Type type) const;

    std::vector<Entry> songs;
    std::vector<Entry> albums;
    std::vector<Entry> artists;
    std::vector<Entry> playlists;
    std::vector<Entry> stations;
};

} // namespace qf::fixture
