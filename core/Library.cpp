/*
 * Encodes a Library as four keyed lists and decodes it either whole or in two parts, from a
 * KeyedValue or a BinaryPlist::Node. decodePlaylists yields a Library holding only playlists and
 * decodeLongLists one holding only songs, albums and artists; setLongLists moves the second into
 * the first to join them. longListCounts reads the three long lists' sizes without decoding their
 * records, and the hash combines all four lists in field order.
 */
#include "core/Library.h"

#include "core/BinaryPlist.h"
#include "core/Hashing.h"
#include "core/KeyedLists.h"

namespace qf {

KeyedValue Library::encode(bool withLists) const
{
    // With withLists false every key is still written, holding an empty array, so the dictionary
    // keeps the same four keys in the same order.
    const auto list = [&](const auto& items) {
        return withLists ? KeyedLists::encode(items) : KeyedValue(KeyedValue::Array{});
    };
    KeyedValue::Dictionary members;
    members.reserve(4);
    members.emplace_back("songs", list(songs));
    members.emplace_back("albums", list(albums));
    members.emplace_back("artists", list(artists));
    members.emplace_back("playlists", list(playlists));
    return KeyedValue(std::move(members));
}

// The playlists stay as they are, and `lists` is left with moved-from songs, albums and artists.
void Library::setLongLists(Library&& lists)
{
    songs = std::move(lists.songs);
    albums = std::move(lists.albums);
    artists = std::move(lists.artists);
}

// Joins the two partial decodes: the long lists first, then only the playlists of a second decode
// moved in.
template <class Value> Library Library::decode(const Value& value)
{
    Library library = decodeLongLists(value);
    library.playlists = std::move(decodePlaylists(value).playlists);
    return library;
}

template <class Value> Library Library::decodePlaylists(const Value& value)
{
    // Aggregate order is songs, albums, artists, playlists, so only the fourth list is filled.
    return Library{{}, {}, {}, KeyedLists::decode<Collection>(value.at("playlists"))};
}

template <class Value> Library Library::decodeLongLists(const Value& value)
{
    // The fourth list, the playlists, stays empty here.
    return Library{KeyedLists::decode<Track>(value.at("songs")),
                   KeyedLists::decode<Collection>(value.at("albums")),
                   KeyedLists::decode<Collection>(value.at("artists")),
                   {}};
}

template <class Value> std::array<std::size_t, 3> Library::longListCounts(const Value& value)
{
    const auto count = [&](std::string_view key) {
        const auto& list = value.at(key);
        // A node that can count its array itself is asked directly; otherwise the array is fetched
        // and its size taken.
        if constexpr (requires { list.arrayCount(); }) {
            return list.arrayCount();
        } else {
            return list.asArray().size();
        }
    };
    // The counts come back in the order songs, albums, artists.
    return {count("songs"), count("albums"), count("artists")};
}

template Library Library::decode(const KeyedValue&);
template Library Library::decode(const BinaryPlist::Node&);
template Library Library::decodePlaylists(const KeyedValue&);
template Library Library::decodePlaylists(const BinaryPlist::Node&);
template Library Library::decodeLongLists(const KeyedValue&);
template Library Library::decodeLongLists(const BinaryPlist::Node&);
template std::array<std::size_t, 3> Library::longListCounts(const KeyedValue&);
template std::array<std::size_t, 3> Library::longListCounts(const BinaryPlist::Node&);

const std::vector<Collection>& Library::collections(LibraryTab tab) const
{
    // Any tab other than albums and artists, the songs tab included, falls to the playlists.
    switch (tab) {
    case LibraryTab::albums:
        return albums;
    case LibraryTab::artists:
        return artists;
    default:
        return playlists;
    }
}

} // namespace qf

std::size_t std::hash<qf::Library>::operator()(const qf::Library& library) const
{
    using qf::Hashing;
    std::size_t seed = Hashing::of(library.songs);
    Hashing::combine(seed, Hashing::of(library.albums));
    Hashing::combine(seed, Hashing::of(library.artists));
    Hashing::combine(seed, Hashing::of(library.playlists));
    return seed;
}
