/*
 * Holds the fixed word lists as constexpr arrays of string_view with static storage and hands them
 * out as spans over those arrays, so the spans stay valid for the whole program.
 * SeededRandom::pick indexes these spans by position. Inserting, removing or reordering any word
 * therefore changes the generated names for every seed.
 */
#include "tools/fixture-api/account/WordLists.h"

#include <array>

namespace qf::fixture {

namespace {

using namespace std::string_view_literals;

// 48 first names; several hold letters outside ASCII, which safeName passes through unchanged.
constexpr std::array firstNamesList{
    "Ada"sv,    "Bram"sv,     "Cleo"sv,  "Dario"sv,    "Elin"sv,   "Fenna"sv,   "Gideon"sv, "Hana"sv,
    "Ilse"sv,   "Jonas"sv,    "Kaia"sv,  "Leontine"sv, "Mirela"sv, "Nils"sv,    "Odile"sv,  "Pim"sv,
    "Quincy"sv, "Rosalind"sv, "Sören"sv, "Tamsin"sv,   "Ulla"sv,   "Vesna"sv,   "Wren"sv,   "Ximena"sv,
    "Yara"sv,   "Zoë"sv,      "Anouk"sv, "Bastian"sv,  "Céline"sv, "Desmond"sv, "Esme"sv,   "Florin"sv,
    "Greta"sv,  "Hollis"sv,   "Inés"sv,  "Joaquim"sv,  "Katya"sv,  "Lorcan"sv,  "Maren"sv,  "Niamh"sv,
    "Otto"sv,   "Petra"sv,    "Rafe"sv,  "Saoirse"sv,  "Teodor"sv, "Una"sv,     "Viggo"sv,  "Willa"sv,
};

// 42 last names.
constexpr std::array lastNamesList{
    "Ashgrove"sv,  "Bellweather"sv, "Calloway"sv, "Dunmore"sv,   "Eskeland"sv,  "Farrow"sv,    "Greaves"sv,
    "Halloran"sv,  "Ingram"sv,      "Juvet"sv,    "Kestrel"sv,   "Lindqvist"sv, "Marchetti"sv, "Nordahl"sv,
    "Okonkwo"sv,   "Pellegrin"sv,   "Quarry"sv,   "Rossiter"sv,  "Sandoval"sv,  "Thorne"sv,    "Ulrich"sv,
    "Varga"sv,     "Whitlock"sv,    "Yardley"sv,  "Zeller"sv,    "Amberley"sv,  "Brannock"sv,  "Crane"sv,
    "Delacroix"sv, "Everly"sv,      "Fontaine"sv, "Gallagher"sv, "Håkansson"sv, "Ives"sv,      "Kowalczyk"sv,
    "Larkspur"sv,  "Moreau"sv,      "Núñez"sv,    "Osei"sv,      "Pryce"sv,     "Rhodes"sv,    "Sorensen"sv,
};

// 40 adjectives; "Burning" also appears among the verbs.
constexpr std::array adjectivesList{
    "Quiet"sv,    "Golden"sv,   "Hollow"sv,  "Silver"sv,  "Velvet"sv, "Northern"sv,  "Paper"sv,     "Amber"sv,
    "Electric"sv, "Slow"sv,     "Distant"sv, "Crimson"sv, "Gentle"sv, "Restless"sv,  "Wild"sv,      "Faded"sv,
    "Bright"sv,   "Midnight"sv, "Salt"sv,    "Glass"sv,   "Neon"sv,   "Lonely"sv,    "Painted"sv,   "Tender"sv,
    "Burning"sv,  "Frozen"sv,   "Secret"sv,  "Lucky"sv,   "Broken"sv, "Wandering"sv, "Sleepy"sv,    "Copper"sv,
    "Blue"sv,     "Early"sv,    "Open"sv,    "Hidden"sv,  "Sunlit"sv, "Careless"sv,  "Evergreen"sv, "Pale"sv,
};

// 40 singular nouns, used both alone and in two-word titles.
constexpr std::array nounsList{
    "Harbour"sv,   "Lantern"sv, "River"sv,     "Orchard"sv,    "Signal"sv,  "Horizon"sv, "Meadow"sv,   "Echo"sv,
    "Window"sv,    "Compass"sv, "Ember"sv,     "Tide"sv,       "Garden"sv,  "Mirror"sv,  "Comet"sv,    "Valley"sv,
    "Satellite"sv, "Feather"sv, "Harvest"sv,   "Lighthouse"sv, "Thunder"sv, "Season"sv,  "Ocean"sv,    "Ribbon"sv,
    "Station"sv,   "Canyon"sv,  "Moon"sv,      "Summer"sv,     "Winter"sv,  "Morning"sv, "Highway"sv,  "Heart"sv,
    "Fern"sv,      "Quill"sv,   "Cathedral"sv, "Carousel"sv,   "Island"sv,  "Balcony"sv, "Postcard"sv, "Rain"sv,
};

// 24 plural nouns.
constexpr std::array pluralNounsList{
    "Harbours"sv, "Lanterns"sv, "Rivers"sv,  "Sparrows"sv, "Signals"sv,   "Comets"sv, "Tides"sv,      "Embers"sv,
    "Foxes"sv,    "Mirrors"sv,  "Arrows"sv,  "Pilots"sv,   "Strangers"sv, "Wolves"sv, "Satellites"sv, "Birches"sv,
    "Dials"sv,    "Gardens"sv,  "Islands"sv, "Lights"sv,   "Swimmers"sv,  "Kites"sv,  "Weavers"sv,    "Ferns"sv,
};

// 16 verbs, all ending in -ing, so "Walking Through the Rain" reads as a phrase.
constexpr std::array verbsList{
    "Walking"sv, "Dancing"sv, "Falling"sv, "Waiting"sv, "Running"sv, "Dreaming"sv, "Drifting"sv, "Singing"sv,
    "Calling"sv, "Leaving"sv, "Chasing"sv, "Holding"sv, "Sailing"sv, "Burning"sv,  "Counting"sv, "Turning"sv,
};

// 16 places, each starting with "the ", so they follow "Songs from", "Through", "Under" and
// "Prelude to" directly.
constexpr std::array placesList{
    "the Rain"sv,    "the Lanterns"sv, "the Old Bridge"sv, "the Tide"sv,    "the Station"sv, "the Orchard"sv,
    "the Stars"sv,   "the Hills"sv,    "the City"sv,       "the Water"sv,   "the Pines"sv,   "the Night"sv,
    "the Harbour"sv, "the Snow"sv,     "the Coast"sv,      "the Morning"sv,
};

// 12 genres; "Singer/Songwriter" contains a slash.
constexpr std::array genresList{
    "Indie Pop"sv, "Alternative"sv,       "Electronic"sv,          "Folk"sv,      "Jazz"sv,    "Soul"sv, "Ambient"sv,
    "Rock"sv,      "Singer/Songwriter"sv, "Classical Crossover"sv, "Dream Pop"sv, "Country"sv,
};

// 12 moods.
constexpr std::array moodsList{
    "Chill"sv,     "Focus"sv,  "Workout"sv, "Late Night"sv, "Sunday Morning"sv, "Road Trip"sv,
    "Rainy Day"sv, "Dinner"sv, "Sleep"sv,   "Feel Good"sv,  "Deep Focus"sv,     "Golden Hour"sv,
};

// 5 curator names.
constexpr std::array curatorsList{
    "Fernway Editors"sv, "Night Shift Radio"sv, "Quill & Ink Curators"sv, "Lantern Records"sv, "Harbour Sounds"sv,
};

} // namespace

std::span<const std::string_view> WordLists::firstNames()
{
    // Each span takes its size from the array type, so resizing a list needs no other change.
    return firstNamesList;
}
std::span<const std::string_view> WordLists::lastNames()
{
    return lastNamesList;
}
std::span<const std::string_view> WordLists::adjectives()
{
    return adjectivesList;
}
std::span<const std::string_view> WordLists::nouns()
{
    return nounsList;
}
std::span<const std::string_view> WordLists::pluralNouns()
{
    return pluralNounsList;
}
std::span<const std::string_view> WordLists::verbs()
{
    return verbsList;
}
std::span<const std::string_view> WordLists::places()
{
    return placesList;
}
std::span<const std::string_view> WordLists::genres()
{
    return genresList;
}
std::span<const std::string_view> WordLists::moods()
{
    return moodsList;
}
std::span<const std::string_view> WordLists::curators()
{
    return curatorsList;
}

} // namespace qf::fixture
