#pragma once

#include "tools/fixture-api/account/SeededRandom.h"

#include <string>

namespace qf::fixture {

// Plausible invented names for the demo account, put together from WordLists.
struct DemoNames {
    static std::string artist(SeededRandom& random);
    static std::string album(SeededRandom& random);
    // An album title that begins with an invented word of two syllables ("Tavelo", "Morine
    // Harbour"): thousands of different beginnings, where the word lists give a few dozen.
    static std::string coinedAlbum(SeededRandom& random);
    static std::string song(SeededRandom& random);
    // A title for a track of a few seconds ("Intro", "Harbour (Interlude)").
    static std::string shortPiece(SeededRandom& random, bool opensAlbum);
    static std::string playlist(SeededRandom& random);
    static std::string libraryPlaylist(SeededRandom& random);
};

} // namespace qf::fixture
