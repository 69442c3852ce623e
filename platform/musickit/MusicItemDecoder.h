#pragma once

#include "platform/musickit/MusicItem.h"

#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <optional>

namespace qf {

// Turns the web API's JSON resources ({id, type, attributes{...}}) into items. A resource that is
// not an object, has no id, is of another type than asked for, or holds an attribute of the wrong
// JSON type throws MusicKitError (malformed); absent attributes are simply absent. Every text kept
// is bounded: a title is cut at maximumTextLength, and an id or address longer than that makes
// the item malformed or the display data absent, so a hostile reply cannot hold megabytes per item.
struct MusicItemDecoder {
    // UTF-16 code units; far beyond any real title or name.
    static constexpr qsizetype maximumTextLength = 4096;
    // The text cut at maximumTextLength, never inside a surrogate pair.
    static QString bounded(QString text);

    static Song song(const QJsonValue& resource);
    static Album album(const QJsonValue& resource);
    static Artist artist(const QJsonValue& resource);
    static Playlist playlist(const QJsonValue& resource);
    static Station station(const QJsonValue& resource);
    static MusicVideo musicVideo(const QJsonValue& resource);
    // Chooses the item by the resource's "type".
    static MusicItem item(const QJsonValue& resource);
    // A song or a music video; any other type is malformed.
    static MusicTrack track(const QJsonValue& resource);

    // Display data: anything unusable gives none rather than an error.
    static std::optional<Artwork> artwork(const QJsonValue& value);
    static std::optional<std::uint32_t> color(const QJsonValue& value);
    // An ISO 8601 date as seconds since 2001-01-01 UTC.
    static std::optional<double> date(const QJsonValue& value);
};

} // namespace qf
