/*
 * Implements DemoAccount's id lookups and its two write operations. Each item vector has an Index
 * from id string to position. reindex() rebuilds all of them from the vectors, while
 * addLibraryPlaylist and addToLibrary update their own index as they append. Ids come from
 * token(), so they depend only on the seed, the id kind and the item's index.
 */
#include "tools/fixture-api/account/DemoAccount.h"

#include "tools/fixture-api/account/DemoAccountParts.h"
#include "tools/fixture-api/account/SeededRandom.h"

#include <string_view>
#include <utility>

namespace qf::fixture {

using namespace demoAccountParts;

// Mixes the seed with the kind, then with the index, and writes the 64-bit result in base 62 as
// exactly 11 characters. 62^11 exceeds 2^64, so the whole value fits and small values are padded
// with leading '0'.
std::string demoAccountParts::token(std::uint64_t seed, IdKind kind, std::uint64_t index)
{
    static constexpr std::string_view digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    auto value = SeededRandom::mix(SeededRandom::mix(seed ^ (kind * 0xd1b54a32d192ed03ULL)) + index);
    std::string text(11, '0');
    // Fills the string from its last position toward its first, least significant digit last;
    // decrementing in the condition keeps the unsigned counter from wrapping below zero.
    for (auto position = text.size(); position-- > 0;) {
        text[position] = digits[value % digits.size()];
        value /= digits.size();
    }
    return text;
}

std::uint32_t DemoAccount::addLibraryPlaylist(std::string name, std::string description,
                                              std::vector<std::uint32_t> songs, std::int64_t dateAdded)
{
    const auto index = static_cast<std::uint32_t>(libraryPlaylists.size());
    LibraryPlaylist playlist;
    // The formula matches the one generateLibraryPlaylists uses with number equal to the index, so
    // a new playlist's id continues that sequence.
    playlist.id = "p." + token(seed, libraryPlaylistIds, index);
    playlist.name = std::move(name);
    playlist.description = std::move(description);
    playlist.songs = std::move(songs);
    playlist.dateAdded = dateAdded;
    // emplace does not overwrite: if the id were already present, the older mapping would stay.
    libraryPlaylistIndex.emplace(playlist.id, index);
    libraryPlaylists.push_back(std::move(playlist));
    return index;
}

std::uint32_t DemoAccount::addToLibrary(std::uint32_t song, std::int64_t dateAdded)
{
    // A song that is already in the library returns its existing index, so repeated adds create no
    // duplicate and the first dateAdded is kept.
    if (songs[song].librarySong) {
        return *songs[song].librarySong;
    }
    const auto index = static_cast<std::uint32_t>(librarySongs.size());
    // The new library song is not attached to any library album or library artist.
    librarySongs.push_back({"i." + token(seed, librarySongIds, index), song, dateAdded});
    librarySongIndex.emplace(librarySongs.back().id, index);
    songs[song].librarySong = index;
    return index;
}

void DemoAccount::reindex()
{
    fill(artistIndex, artists);
    fill(albumIndex, albums);
    fill(songIndex, songs);
    fill(playlistIndex, playlists);
    fill(stationIndex, stations);
    fill(librarySongIndex, librarySongs);
    fill(libraryAlbumIndex, libraryAlbums);
    fill(libraryArtistIndex, libraryArtists);
    fill(libraryPlaylistIndex, libraryPlaylists);
}

// StringHash's is_transparent and std::equal_to<> let a string_view be looked up without building
// a std::string.
std::optional<std::uint32_t> DemoAccount::find(const Index& index, std::string_view id)
{
    const auto found = index.find(id);
    if (found == index.end()) {
        return std::nullopt;
    }
    return found->second;
}

// The index is cleared first, and positions become the values; if two items shared an id, emplace
// would keep the first.
void DemoAccount::fill(Index& index, const auto& items)
{
    index.clear();
    index.reserve(items.size());
    for (std::size_t position = 0; position < items.size(); ++position) {
        index.emplace(items[position].id, static_cast<std::uint32_t>(position));
    }
}

} // namespace qf::fixture
