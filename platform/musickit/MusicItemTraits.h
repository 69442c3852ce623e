/*
 * Binds each item type to the path segment it lives under, the most catalog ids one request may
 * name, and the decoder that reads its resources. Request templates look these up by the item type
 * alone, and decodeAll uses the binding to turn a whole data array into items of that type.
 */
#pragma once

#include "platform/musickit/MusicItemDecoder.h"

#include <QLatin1String>

#include <cstddef>

namespace qf {

// Where the web API keeps each item type, how many of them one catalog request may name by id,
// and how its resources read.
template <typename Item> struct MusicItemTraits;

template <> struct MusicItemTraits<Song> {
    static constexpr QLatin1String path{"songs"};
    // Songs allow 300 ids a request and the other kinds 100, so 700 song ids split at this bound
    // take three requests of 300, 300 and 100.
    static constexpr std::size_t catalogIDsPerRequest = 300;
    static Song decode(const QJsonValue& value) { return MusicItemDecoder::song(value); }
};

template <> struct MusicItemTraits<Album> {
    static constexpr QLatin1String path{"albums"};
    static constexpr std::size_t catalogIDsPerRequest = 100;
    static Album decode(const QJsonValue& value) { return MusicItemDecoder::album(value); }
};

template <> struct MusicItemTraits<Artist> {
    static constexpr QLatin1String path{"artists"};
    static constexpr std::size_t catalogIDsPerRequest = 100;
    static Artist decode(const QJsonValue& value) { return MusicItemDecoder::artist(value); }
};

template <> struct MusicItemTraits<Playlist> {
    static constexpr QLatin1String path{"playlists"};
    static constexpr std::size_t catalogIDsPerRequest = 100;
    static Playlist decode(const QJsonValue& value) { return MusicItemDecoder::playlist(value); }
};

template <> struct MusicItemTraits<Station> {
    static constexpr QLatin1String path{"stations"};
    static constexpr std::size_t catalogIDsPerRequest = 100;
    static Station decode(const QJsonValue& value) { return MusicItemDecoder::station(value); }
};

// Decodes in array order, one item per element; the first unreadable element throws MusicKitError
// out of the whole call, so no partial vector comes back, and an empty array gives an empty
// vector.
template <typename Item> std::vector<Item> decodeAll(const QJsonArray& data)
{
    std::vector<Item> items;
    items.reserve(static_cast<std::size_t>(data.size()));
    for (const QJsonValue& value : data) {
        items.push_back(MusicItemTraits<Item>::decode(value));
    }
    return items;
}

} // namespace qf
