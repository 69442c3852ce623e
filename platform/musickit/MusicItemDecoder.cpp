/*
 * Turns web API JSON resources into the player's item types. Every decoder first checks the shared
 * shape through resource, and resourceOf also checks the expected type, accepting the "library-"
 * form too. Small readers treat null as absent, throw a malformed error on a wrong JSON type and
 * cap text with bounded. item dispatches on the resource type to the typed decoders, and track
 * narrows that result to songs and videos. Dates become seconds since 2001-01-01 UTC.
 */
#include "platform/musickit/MusicItemDecoder.h"

#include "platform/musickit/MusicKitError.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

namespace qf {

namespace {

// 2001-01-01T00:00:00Z in seconds since the Unix epoch.
constexpr double referenceDateOffset = 978307200.0;

// An item's id, its type and its attributes, as checked by resource(); the type is empty when the
// JSON had none.
struct Resource {
    MusicItemID id;
    QString type;
    QJsonObject attributes;

    // Library resources carry the catalog type behind a "library-" prefix, such as
    // "library-songs".
    bool isLibrary() const { return type.startsWith(QLatin1String("library-")); }
};

// Checks the shape every item shares. The id must be a non-empty string of at most
// maximumTextLength. The type is optional text under the same bound. The attributes must be an
// object, null or absent, and null or absent attributes decode as an empty object.
Resource resource(const QJsonValue& value)
{
    if (!value.isObject()) {
        throw MusicKitError::malformed(QStringLiteral("an item is not an object"));
    }
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    if (!id.isString() || id.toString().isEmpty()) {
        throw MusicKitError::malformed(QStringLiteral("an item has no id"));
    }
    if (id.toString().size() > MusicItemDecoder::maximumTextLength) {
        throw MusicKitError::malformed(QStringLiteral("an item's id is too long"));
    }
    const QJsonValue type = object.value(QLatin1String("type"));
    if (!type.isUndefined() && !type.isString()) {
        throw MusicKitError::malformed(QStringLiteral("an item's type is not text"));
    }
    // An absent type reads as an empty string and passes this check, so typeless items go on to
    // the callers.
    if (type.toString().size() > MusicItemDecoder::maximumTextLength) {
        throw MusicKitError::malformed(QStringLiteral("an item's type is too long"));
    }
    const QJsonValue attributes = object.value(QLatin1String("attributes"));
    if (!attributes.isUndefined() && !attributes.isNull() && !attributes.isObject()) {
        throw MusicKitError::malformed(QStringLiteral("an item's attributes are not an object"));
    }
    return {MusicItemID{id.toString()}, type.toString(), attributes.toObject()};
}

// Accepts the expected type, its library form or no type at all: for "songs" it takes "songs",
// "library-songs" or none, and throws on "albums".
Resource resourceOf(const QJsonValue& value, QLatin1String catalogType)
{
    Resource result = resource(value);
    const QString libraryType = QLatin1String("library-") + catalogType;
    if (!result.type.isEmpty() && result.type != catalogType && result.type != libraryType) {
        throw MusicKitError::malformed(QStringLiteral("expected %1, got %2").arg(catalogType, result.type));
    }
    return result;
}

// Maps JSON null to undefined, so the optional readers below treat a null attribute as missing
// rather than as a wrong type.
QJsonValue present(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

// Gives none when the key is absent or null, throws when it holds something other than a string,
// and bounds the text otherwise.
std::optional<QString> optionalText(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = present(object, key);
    if (value.isUndefined()) {
        return std::nullopt;
    }
    if (!value.isString()) {
        throw MusicKitError::malformed(QStringLiteral("\"%1\" is not text").arg(key));
    }
    return MusicItemDecoder::bounded(value.toString());
}

// Missing text becomes an empty string, but text of the wrong JSON type still throws through
// optionalText.
QString text(const QJsonObject& object, QLatin1String key)
{
    return optionalText(object, key).value_or(QString());
}

std::optional<double> optionalNumber(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = present(object, key);
    if (value.isUndefined()) {
        return std::nullopt;
    }
    if (!value.isDouble()) {
        throw MusicKitError::malformed(QStringLiteral("\"%1\" is not a number").arg(key));
    }
    return value.toDouble();
}

std::optional<bool> optionalBoolean(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = present(object, key);
    if (value.isUndefined()) {
        return std::nullopt;
    }
    if (!value.isBool()) {
        throw MusicKitError::malformed(QStringLiteral("\"%1\" is not a Boolean").arg(key));
    }
    return value.toBool();
}

// A non-number still throws through optionalNumber. A number that is fractional or beyond plus or
// minus 1e9 quietly gives none, so 3.5 and 2e10 give none while 7.0 gives 7; the bound keeps the
// cast within int.
std::optional<int> optionalInteger(const QJsonObject& object, QLatin1String key)
{
    const std::optional<double> number = optionalNumber(object, key);
    if (!number || std::trunc(*number) != *number || std::abs(*number) > 1e9) {
        return std::nullopt;
    }
    return static_cast<int>(*number);
}

// Only the first preview counts. Its "url" must parse in strict mode as an absolute URL no longer
// than maximumTextLength, else there is no preview. A "previews" value that is not a list counts
// as no previews.
std::optional<QUrl> previewURL(const QJsonObject& attributes)
{
    const QJsonArray previews = present(attributes, QLatin1String("previews")).toArray();
    if (previews.isEmpty()) {
        return std::nullopt;
    }
    const QString address = previews.first().toObject().value(QLatin1String("url")).toString();
    const QUrl url(address, QUrl::StrictMode);
    if (address.size() > MusicItemDecoder::maximumTextLength || !url.isValid() || url.isRelative()) {
        return std::nullopt;
    }
    return url;
}

// Reads playParams.catalogId. Anything other than a non-empty string within the length bound,
// including a missing playParams, gives none instead of an error.
std::optional<MusicItemID> catalogID(const QJsonObject& attributes)
{
    const QJsonValue value = attributes.value(QLatin1String("playParams")).toObject().value(QLatin1String("catalogId"));
    if (!value.isString() || value.toString().isEmpty() ||
        value.toString().size() > MusicItemDecoder::maximumTextLength) {
        return std::nullopt;
    }
    return MusicItemID{value.toString()};
}

} // namespace

// Cuts text to maximumTextLength UTF-16 units. When the last unit kept would be a high surrogate
// it keeps one fewer, so no half surrogate pair is left at the end. squeeze then frees the spare
// capacity of the cut string.
QString MusicItemDecoder::bounded(QString text)
{
    if (text.size() > maximumTextLength) {
        text.truncate(text.at(maximumTextLength - 1).isHighSurrogate() ? maximumTextLength - 1 : maximumTextLength);
        text.squeeze();
    }
    return text;
}

Song MusicItemDecoder::song(const QJsonValue& value)
{
    const Resource item = resourceOf(value, QLatin1String("songs"));
    const QJsonObject& attributes = item.attributes;
    // A song without a title is no song: such items are a broken reply, not blank rows.
    std::optional<QString> title = optionalText(attributes, QLatin1String("name"));
    if (!title) {
        throw MusicKitError::malformed(QStringLiteral("a song has no title"));
    }
    Song song;
    song.id = item.id;
    song.title = std::move(*title);
    song.artistName = text(attributes, QLatin1String("artistName"));
    song.albumTitle = optionalText(attributes, QLatin1String("albumName"));
    // The duration arrives in milliseconds and is stored in seconds, so 215000 becomes 215.0; when
    // it is absent, song.duration is not assigned.
    if (const auto millis = optionalNumber(attributes, QLatin1String("durationInMillis"))) {
        song.duration = *millis / 1000.0;
    }
    // Artwork, dates, previews and catalog ids never throw: a bad value simply leaves that field
    // empty.
    song.artwork = artwork(attributes.value(QLatin1String("artwork")));
    song.trackNumber = optionalInteger(attributes, QLatin1String("trackNumber"));
    song.libraryAddedDate = date(attributes.value(QLatin1String("dateAdded")));
    song.previewURL = previewURL(attributes);
    song.catalogID = catalogID(attributes);
    song.isLibrary = item.isLibrary();
    return song;
}

Album MusicItemDecoder::album(const QJsonValue& value)
{
    const Resource item = resourceOf(value, QLatin1String("albums"));
    // A missing name or artist name becomes empty text here, unlike a song's title; trackCount
    // goes through optionalInteger, so a fractional count is dropped.
    return Album{item.id,
                 text(item.attributes, QLatin1String("name")),
                 text(item.attributes, QLatin1String("artistName")),
                 artwork(item.attributes.value(QLatin1String("artwork"))),
                 optionalInteger(item.attributes, QLatin1String("trackCount")),
                 item.isLibrary()};
}

Artist MusicItemDecoder::artist(const QJsonValue& value)
{
    const Resource item = resourceOf(value, QLatin1String("artists"));
    return Artist{item.id, text(item.attributes, QLatin1String("name")),
                  artwork(item.attributes.value(QLatin1String("artwork"))), item.isLibrary()};
}

Playlist MusicItemDecoder::playlist(const QJsonValue& value)
{
    const Resource item = resourceOf(value, QLatin1String("playlists"));
    Playlist playlist;
    playlist.id = item.id;
    playlist.name = text(item.attributes, QLatin1String("name"));
    playlist.curatorName = optionalText(item.attributes, QLatin1String("curatorName"));
    // A missing or unrecognised playlistType leaves playlist.kind unassigned.
    const QString type = text(item.attributes, QLatin1String("playlistType"));
    if (type == QLatin1String("editorial")) {
        playlist.kind = Playlist::Kind::editorial;
    } else if (type == QLatin1String("external")) {
        playlist.kind = Playlist::Kind::external;
    } else if (type == QLatin1String("personal-mix")) {
        playlist.kind = Playlist::Kind::personalMix;
    } else if (type == QLatin1String("replay")) {
        playlist.kind = Playlist::Kind::replay;
    } else if (type == QLatin1String("user-shared")) {
        playlist.kind = Playlist::Kind::userShared;
    }
    playlist.artwork = artwork(item.attributes.value(QLatin1String("artwork")));
    playlist.canEdit = optionalBoolean(item.attributes, QLatin1String("canEdit"));
    playlist.isLibrary = item.isLibrary();
    return playlist;
}

Station MusicItemDecoder::station(const QJsonValue& value)
{
    const Resource item = resourceOf(value, QLatin1String("stations"));
    // isLive is checked here by hand because a missing or null value must read as false, which
    // toBool gives for undefined.
    const QJsonValue live = present(item.attributes, QLatin1String("isLive"));
    if (!live.isUndefined() && !live.isBool()) {
        throw MusicKitError::malformed(QStringLiteral("\"isLive\" is not a Boolean"));
    }
    return Station{item.id, text(item.attributes, QLatin1String("name")),
                   artwork(item.attributes.value(QLatin1String("artwork"))), live.toBool()};
}

MusicVideo MusicItemDecoder::musicVideo(const QJsonValue& value)
{
    const Resource item = resourceOf(value, QLatin1String("music-videos"));
    return MusicVideo{item.id, text(item.attributes, QLatin1String("name")),
                      text(item.attributes, QLatin1String("artistName")), item.isLibrary()};
}

// Strips the eight-character "library-" prefix only to choose a decoder, so "library-playlists"
// goes to playlist(). That decoder parses the original value again. Unknown types, and items with
// no type, are kept as OtherMusicItem with the type exactly as written.
MusicItem MusicItemDecoder::item(const QJsonValue& value)
{
    const Resource item = resource(value);
    const QString type = item.isLibrary() ? item.type.mid(8) : item.type;
    if (type == QLatin1String("songs")) {
        return song(value);
    }
    if (type == QLatin1String("albums")) {
        return album(value);
    }
    if (type == QLatin1String("artists")) {
        return artist(value);
    }
    if (type == QLatin1String("playlists")) {
        return playlist(value);
    }
    if (type == QLatin1String("stations")) {
        return station(value);
    }
    if (type == QLatin1String("music-videos")) {
        return musicVideo(value);
    }
    return OtherMusicItem{item.id, item.type};
}

// Anything other than a song or music video, OtherMusicItem included, is an error in a track list.
MusicTrack MusicItemDecoder::track(const QJsonValue& value)
{
    MusicItem any = item(value);
    if (auto* song = std::get_if<Song>(&any)) {
        return std::move(*song);
    }
    if (auto* video = std::get_if<MusicVideo>(&any)) {
        return std::move(*video);
    }
    throw MusicKitError::malformed(QStringLiteral("a track list holds an item that is no track"));
}

// Never throws. A url that is missing, empty, not a string or longer than maximumTextLength gives
// no artwork, and a non-object value counts as one without a url. Width and height are kept only
// when they are positive numbers, and the colours go through color.
std::optional<Artwork> MusicItemDecoder::artwork(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue url = object.value(QLatin1String("url"));
    if (!url.isString() || url.toString().isEmpty() || url.toString().size() > maximumTextLength) {
        return std::nullopt;
    }
    Artwork result;
    result.urlTemplate = url.toString();
    const auto side = [&](QLatin1String key) -> std::optional<int> {
        const QJsonValue number = object.value(key);
        return number.isDouble() && number.toDouble() > 0 ? std::optional<int>(number.toInt()) : std::nullopt;
    };
    result.maximumWidth = side(QLatin1String("width"));
    result.maximumHeight = side(QLatin1String("height"));
    result.backgroundColor = color(object.value(QLatin1String("bgColor")));
    result.primaryTextColor = color(object.value(QLatin1String("textColor1")));
    return result;
}

// Reads exactly six hexadecimal digits, in any case, as 0xRRGGBB, so "1a2B3c" gives 0x1A2B3C. Any
// other length, including a leading "#", or any non-hex character gives none.
std::optional<std::uint32_t> MusicItemDecoder::color(const QJsonValue& value)
{
    const QString hex = value.toString();
    if (hex.size() != 6) {
        return std::nullopt;
    }
    std::uint32_t rgb = 0;
    for (const QChar c : hex) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (digit < 0) {
            return std::nullopt;
        }
        // Each digit shifts the earlier ones up four bits, so after "1a" the value is 0x1A.
        rgb = rgb << 4 | static_cast<std::uint32_t>(digit);
    }
    return rgb;
}

// Accepts an ISO timestamp, with or without milliseconds, or a plain ISO day, and returns seconds
// relative to 2001-01-01T00:00:00Z.
std::optional<double> MusicItemDecoder::date(const QJsonValue& value)
{
    if (!value.isString()) {
        return std::nullopt;
    }
    QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (parsed.isValid() && parsed.timeSpec() == Qt::LocalTime) {
        // A time without an offset is UTC, as the web API writes it.
        parsed.setTimeZone(QTimeZone::utc());
    } else if (!parsed.isValid()) {
        // Library dates may be a plain day.
        parsed = QDateTime(QDate::fromString(value.toString(), Qt::ISODate), QTime(0, 0), QTimeZone::utc());
    }
    // A string that is neither a timestamp nor a day gives none rather than an error, as does any
    // value that is not a string.
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    // For "2001-01-02T00:00:00Z" this is 978393600 minus 978307200, which is 86400, one day after
    // the reference date.
    return static_cast<double>(parsed.toMSecsSinceEpoch()) / 1000.0 - referenceDateOffset;
}

} // namespace qf
