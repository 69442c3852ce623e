/*
 * Builds the web API's resource objects from the demo account. Each public method takes an index
 * into one of the account's vectors, follows the item's index references to its album, artist or
 * source playlist, and passes the attributes to resource(), which wraps them as {id, type, href,
 * attributes}. Catalog hrefs include the account's storefront, and library hrefs sit under
 * /v1/me/library. Indices are not checked, so callers must pass one in range. The account is held
 * by reference and must outlive this object.
 */
#include "tools/fixture-api/ResourceJson.h"

#include "tools/fixture-api/account/ArtworkPalette.h"

#include <QJsonArray>

#include <ctime>

namespace qf::fixture {

namespace {

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// Pads to at least six lowercase hex digits: for example 0x16161a gives "16161a" and 0xff gives
// "0000ff".
QString hex(std::uint32_t colour)
{
    return QStringLiteral("%1").arg(colour, 6, 16, QLatin1Char('0'));
}

// Month and day are derived from the index, so each item always gets the same date. The day stays
// in 1...28, which every month has. Example: index 5 gives month 1 + 35 % 12 = 12 and day 1 + 65 %
// 28 = 10, so "YEAR-12-10".
QString releaseDate(const DemoAccount::Album& album, std::uint32_t index)
{
    return QStringLiteral("%1-%2-%3")
        .arg(album.releaseYear)
        .arg(1 + index * 7 % 12, 2, 10, QLatin1Char('0'))
        .arg(1 + index * 13 % 28, 2, 10, QLatin1Char('0'));
}

// "isLibrary" is present only for library items; catalog items omit the key entirely.
QJsonObject playParams(const std::string& id, const char* kind, bool isLibrary)
{
    QJsonObject params{{"id", text(id)}, {"kind", kind}};
    if (isLibrary) {
        params.insert("isLibrary", true);
    }
    return params;
}

} // namespace

ResourceJson::ResourceJson(const DemoAccount& account, std::string origin) : account(account), origin(std::move(origin))
{}

// gmtime_r gives UTC fields; 32 bytes leaves room for the 20-character result with a four-digit
// year.
QString ResourceJson::isoDate(std::int64_t seconds)
{
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return QString::fromLatin1(buffer);
}

QJsonObject ResourceJson::resource(const std::string& id, const char* type, const QString& href,
                                   QJsonObject attributes) const
{
    return {{"id", text(id)}, {"type", type}, {"href", href}, {"attributes", attributes}};
}

// For example, storefront "us", type "songs" and id "1000000123" give
// "/v1/catalog/us/songs/1000000123".
QString ResourceJson::catalogHref(const char* type, const std::string& id) const
{
    return QStringLiteral("/v1/catalog/%1/%2/%3").arg(text(account.storefront), type, text(id));
}

// The URL keeps literal {w} and {h} placeholders for the client to fill in. The reported 3000 x
// 3000 is the same value as MediaAssets::maxArtworkSide. The colours come from
// ArtworkPalette::forKey applied to the same key that appears in the URL path.
QJsonObject ResourceJson::artwork(const std::string& key) const
{
    const auto palette = ArtworkPalette::forKey(key);
    return {{"url", text(origin + "/artwork/" + key + "/{w}x{h}.png")},
            {"width", 3000},
            {"height", 3000},
            {"bgColor", hex(palette.background)},
            {"textColor1", hex(palette.text1)},
            {"textColor2", hex(palette.text2)},
            {"textColor3", hex(palette.text3)},
            {"textColor4", hex(palette.text4)}};
}

// Shared by catalog and library songs. Artwork is keyed by the album id, so every track shows its
// album's cover. releaseDate uses the song's album index, so it matches the date that album() and
// libraryAlbum() report for that album.
QJsonObject ResourceJson::songAttributes(const DemoAccount::Song& song) const
{
    const auto& album = account.albums[song.album];
    return {{"name", text(song.name)},
            {"artistName", text(account.artists[song.artist].name)},
            {"albumName", text(album.name)},
            {"durationInMillis", static_cast<qint64>(song.durationMillis)},
            {"trackNumber", song.trackNumber},
            {"discNumber", 1},
            {"genreNames", QJsonArray{text(album.genre), "Music"}},
            {"releaseDate", releaseDate(album, song.album)},
            {"hasLyrics", false},
            {"artwork", artwork(album.id)}};
}

// The resource id is the library id, while playParams.catalogId names the catalog song. dateAdded
// comes from the library entry and is stacked on top of the shared song attributes.
QJsonObject ResourceJson::librarySong(std::uint32_t index) const
{
    const auto& librarySong = account.librarySongs[index];
    const auto& song = account.songs[librarySong.song];
    auto attributes = songAttributes(song);
    attributes.insert("dateAdded", isoDate(librarySong.dateAdded));
    auto params = playParams(librarySong.id, "song", true);
    params.insert("reporting", true);
    params.insert("catalogId", text(song.id));
    attributes.insert("playParams", params);
    return resource(librarySong.id, "library-songs", text("/v1/me/library/songs/" + librarySong.id), attributes);
}

// trackCount counts only this album's library songs, which can be fewer than the catalog album's
// tracks when the library ends partway through an album.
QJsonObject ResourceJson::libraryAlbum(std::uint32_t index) const
{
    const auto& libraryAlbum = account.libraryAlbums[index];
    const auto& album = account.albums[libraryAlbum.album];
    QJsonObject attributes{{"name", text(album.name)},
                           {"artistName", text(account.artists[album.artist].name)},
                           {"trackCount", static_cast<int>(libraryAlbum.songs.size())},
                           {"genreNames", QJsonArray{text(album.genre)}},
                           {"releaseDate", releaseDate(album, libraryAlbum.album)},
                           {"dateAdded", isoDate(libraryAlbum.dateAdded)},
                           {"artwork", artwork(album.id)},
                           {"playParams", playParams(libraryAlbum.id, "album", true)}};
    return resource(libraryAlbum.id, "library-albums", text("/v1/me/library/albums/" + libraryAlbum.id), attributes);
}

QJsonObject ResourceJson::libraryArtist(std::uint32_t index) const
{
    const auto& libraryArtist = account.libraryArtists[index];
    return resource(libraryArtist.id, "library-artists", text("/v1/me/library/artists/" + libraryArtist.id),
                    {{"name", text(account.artists[libraryArtist.artist].name)}});
}

// lastModifiedDate reuses dateAdded. globalId is added only for playlists copied from a catalog
// playlist, and curatorName only when that source has a curator. description is omitted when it is
// empty.
QJsonObject ResourceJson::libraryPlaylist(std::uint32_t index) const
{
    const auto& playlist = account.libraryPlaylists[index];
    auto params = playParams(playlist.id, "playlist", true);
    QJsonObject attributes{{"name", text(playlist.name)},
                           {"canEdit", playlist.canEdit},
                           {"isPublic", false},
                           {"hasCatalog", playlist.catalogPlaylist.has_value()},
                           {"dateAdded", isoDate(playlist.dateAdded)},
                           {"lastModifiedDate", isoDate(playlist.dateAdded)},
                           {"artwork", artwork(playlist.id)}};
    if (playlist.catalogPlaylist) {
        const auto& source = account.playlists[*playlist.catalogPlaylist];
        params.insert("globalId", text(source.id));
        if (!source.curator.empty()) {
            attributes.insert("curatorName", text(source.curator));
        }
    }
    if (!playlist.description.empty()) {
        attributes.insert("description", QJsonObject{{"standard", text(playlist.description)}});
    }
    attributes.insert("playParams", params);
    return resource(playlist.id, "library-playlists", text("/v1/me/library/playlists/" + playlist.id), attributes);
}

// The ISRC is unique per catalog index: index 42 gives "QFX000000042".
QJsonObject ResourceJson::song(std::uint32_t index) const
{
    const auto& song = account.songs[index];
    auto attributes = songAttributes(song);
    attributes.insert("isrc", QStringLiteral("QFX%1").arg(index, 9, 10, QLatin1Char('0')));
    // Only catalog songs have previews; a library song names its catalog song in playParams.
    attributes.insert("previews", QJsonArray{QJsonObject{{"url", text(origin + "/previews/" + song.id + ".wav")}}});
    attributes.insert("playParams", playParams(song.id, "song", false));
    return resource(song.id, "songs", catalogHref("songs", song.id), attributes);
}

QJsonObject ResourceJson::album(std::uint32_t index) const
{
    const auto& album = account.albums[index];
    const auto& artist = account.artists[album.artist];
    QJsonObject attributes{{"name", text(album.name)},
                           {"artistName", text(artist.name)},
                           {"trackCount", static_cast<int>(album.songs.size())},
                           {"genreNames", QJsonArray{text(album.genre), "Music"}},
                           {"releaseDate", releaseDate(album, index)},
                           {"recordLabel", "Fernway Records"},
                           {"copyright", QStringLiteral("℗ %1 %2").arg(album.releaseYear).arg(text(artist.name))},
                           {"isSingle", false},
                           {"isComplete", true},
                           {"artwork", artwork(album.id)},
                           {"playParams", playParams(album.id, "album", false)}};
    return resource(album.id, "albums", catalogHref("albums", album.id), attributes);
}

QJsonObject ResourceJson::artist(std::uint32_t index) const
{
    const auto& artist = account.artists[index];
    return resource(
        artist.id, "artists", catalogHref("artists", artist.id),
        {{"name", text(artist.name)}, {"genreNames", QJsonArray{text(artist.genre)}}, {"artwork", artwork(artist.id)}});
}

// lastModifiedDate steps back one day (86400 s) per index from a fixed instant, so playlist 0 is
// the most recently modified.
QJsonObject ResourceJson::playlist(std::uint32_t index) const
{
    const auto& playlist = account.playlists[index];
    QJsonObject attributes{
        {"name", text(playlist.name)},
        {"playlistType", text(playlist.playlistType)},
        {"isChart", false},
        {"lastModifiedDate", isoDate(1795000000 - static_cast<std::int64_t>(index) * 86400)},
        {"description", QJsonObject{{"standard", text(playlist.description)}, {"short", text(playlist.description)}}},
        {"artwork", artwork(playlist.id)},
        {"playParams", playParams(playlist.id, "playlist", false)}};
    if (!playlist.curator.empty()) {
        attributes.insert("curatorName", text(playlist.curator));
    }
    return resource(playlist.id, "playlists", catalogHref("playlists", playlist.id), attributes);
}

QJsonObject ResourceJson::station(std::uint32_t index) const
{
    const auto& station = account.stations[index];
    return resource(station.id, "stations", catalogHref("stations", station.id),
                    {{"name", text(station.name)},
                     {"isLive", false},
                     {"mediaKind", "audio"},
                     {"artwork", artwork(station.id)},
                     {"playParams", QJsonObject{{"id", text(station.id)}, {"kind", "radioStation"}}}});
}

// The station case breaks out to the return after the switch, so every path returns a value,
// including a value outside the enum.
QJsonObject ResourceJson::homeItem(const DemoAccount::HomeItem& item) const
{
    switch (item.kind) {
    case DemoAccount::HomeKind::album:
        return album(item.index);
    case DemoAccount::HomeKind::playlist:
        return playlist(item.index);
    case DemoAccount::HomeKind::station:
        break;
    }
    return station(item.index);
}

// The href is built from the caller's type and id, for example "songs" and "123" give
// "/v1/me/ratings/songs/123"; value is passed through unchanged.
QJsonObject ResourceJson::rating(const std::string& type, const std::string& id, int value) const
{
    return resource(id, "ratings", text("/v1/me/ratings/" + type + "/" + id), {{"value", value}});
}

// Only the id and href come from the account; every attribute is fixed.
QJsonObject ResourceJson::storefront() const
{
    return resource(account.storefront, "storefronts", text("/v1/storefronts/" + account.storefront),
                    {{"name", "United States"},
                     {"defaultLanguageTag", "en-US"},
                     {"supportedLanguageTags", QJsonArray{"en-US", "es-MX"}},
                     {"explicitContentPolicy", "allowed"}});
}

} // namespace qf::fixture
