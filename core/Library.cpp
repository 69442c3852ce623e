#include "core/Library.h"

#include "core/BinaryPlist.h"
#include "core/Hashing.h"
#include "core/KeyedLists.h"

namespace qf {

KeyedValue Library::encode(bool withLists) const
{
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
