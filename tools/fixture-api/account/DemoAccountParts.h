#pragma once

// What the files of DemoAccount share beside its header: the kinds of ids and the token an id is
// made of. Not for the account's users.
#include <cstdint>
#include <string>

namespace qf::fixture::demoAccountParts {

// Id kinds; each one's ids are unique because the mix is a bijection of the index.
enum IdKind : std::uint64_t {
    librarySongIds = 1,
    libraryAlbumIds,
    libraryArtistIds,
    libraryPlaylistIds,
    catalogPlaylistIds,
    recommendationIds,
};

// Eleven letters and digits, the same for the same seed, kind and index.
std::string token(std::uint64_t seed, IdKind kind, std::uint64_t index);

} // namespace qf::fixture::demoAccountParts
