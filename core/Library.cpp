#include "core/Library.h"

#include "core/BinaryPlist.h"
#include "core/Hashing.h"
#include "core/KeyedLists.h"

namespace qf {

KeyedValue Library::encode(bool withSongs) const
{
    KeyedValue::Dictionary members;
    members.reserve(4);
    members.emplace_back("songs", withSongs ? KeyedLists::encode(songs) : KeyedValue(KeyedValue::Array{}));
    members.emplace_back("albums", KeyedLists::encode(albums));
    members.emplace_back("artists", KeyedLists::encode(artists));
    members.emplace_back("playlists", KeyedLists::encode(playlists));
    return KeyedValue(std::move(members));
}

template <class Value> Library Library::decode(const Value& value)
{
    return Library{KeyedLists::decode<Track>(value.at("songs")), KeyedLists::decode<Collection>(value.at("albums")),
                   KeyedLists::decode<Collection>(value.at("artists")),
                   KeyedLists::decode<Collection>(value.at("playlists"))};
}

template Library Library::decode(const KeyedValue&);
template Library Library::decode(const BinaryPlist::Node&);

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
