/*
 * Follows one relationship of an item: a song's albums or artists, an album's or playlist's
 * tracks, or an artist's top songs. itemPath builds the item's library or catalog path from its
 * isLibrary flag, everyPage reads the relationship to its end, and the decoders turn the array
 * into items, throwing MusicKitError on any unreadable resource.
 */
#include "platform/musickit/MusicRelationships.h"

#include "platform/musickit/MusicItemTraits.h"

#include <limits>

namespace qf {

namespace {

QCoro::Task<QString> itemPath(MusicAPIClient& client, bool isLibrary, QString type, MusicItemID id)
{
    // The id goes through MusicAPIClient::segment before it joins the path, as the storefront does
    // below.
    const QString item = type + QLatin1Char('/') + MusicAPIClient::segment(id);
    if (isLibrary) {
        co_return QLatin1String("/v1/me/library/") + item;
    }
    // Only catalog paths need the account's storefront, fetched from the client; library paths
    // skip that request.
    const QString storefront = co_await client.storefront();
    // A catalog album becomes /v1/catalog/<storefront>/albums/<id>, and a library one
    // /v1/me/library/albums/<id>.
    co_return QLatin1String("/v1/catalog/") + MusicAPIClient::segment(MusicItemID{storefront}) + QLatin1Char('/') +
        item;
}

QCoro::Task<QJsonArray> everyPage(MusicAPIClient& client, QString path)
{
    // Arguments and results stay named: GCC 12 can destroy temporaries of an awaited call twice.
    const QUrl first = client.url(path);
    const std::shared_ptr<MusicPageTrail> trail = std::make_shared<MusicPageTrail>();
    // The int maximum as count asks for every item of the relationship instead of a first batch.
    const MusicPage page = co_await client.getItems(first, std::numeric_limits<int>::max(), trail, true);
    co_return page.data;
}

// Album and playlist tracks can mix songs and music videos, so each is decoded by its own type
// rather than with decodeAll.
std::vector<MusicTrack> decodeTracks(const QJsonArray& data)
{
    std::vector<MusicTrack> tracks;
    for (const QJsonValue& value : data) {
        tracks.push_back(MusicItemDecoder::track(value));
    }
    return tracks;
}

} // namespace

QCoro::Task<std::vector<Album>> MusicRelationships::albums(MusicAPIClient& client, Song song)
{
    const QString type = QString::fromLatin1("songs");
    const QString item = co_await itemPath(client, song.isLibrary, type, song.id);
    const QString path = item + QLatin1String("/albums");
    const QJsonArray data = co_await everyPage(client, path);
    co_return decodeAll<Album>(data);
}

QCoro::Task<std::vector<Artist>> MusicRelationships::artists(MusicAPIClient& client, Song song)
{
    const QString type = QString::fromLatin1("songs");
    const QString item = co_await itemPath(client, song.isLibrary, type, song.id);
    const QString path = item + QLatin1String("/artists");
    const QJsonArray data = co_await everyPage(client, path);
    co_return decodeAll<Artist>(data);
}

QCoro::Task<std::vector<MusicTrack>> MusicRelationships::tracks(MusicAPIClient& client, Album album)
{
    const QString type = QString::fromLatin1("albums");
    const QString item = co_await itemPath(client, album.isLibrary, type, album.id);
    const QString path = item + QLatin1String("/tracks");
    const QJsonArray data = co_await everyPage(client, path);
    co_return decodeTracks(data);
}

QCoro::Task<std::vector<MusicTrack>> MusicRelationships::tracks(MusicAPIClient& client, Playlist playlist)
{
    const QString type = QString::fromLatin1("playlists");
    // Same path as album tracks, with playlists as the type segment.
    const QString item = co_await itemPath(client, playlist.isLibrary, type, playlist.id);
    const QString path = item + QLatin1String("/tracks");
    const QJsonArray data = co_await everyPage(client, path);
    co_return decodeTracks(data);
}

QCoro::Task<std::vector<Song>> MusicRelationships::topSongs(MusicAPIClient& client, Artist artist)
{
    const QString type = QString::fromLatin1("artists");
    MusicItemID catalogID = artist.id;
    // A library artist's top songs are read from its catalog counterpart, found first through the
    // /catalog relationship.
    if (artist.isLibrary) {
        const QString item = co_await itemPath(client, true, type, artist.id);
        const QString library = item + QLatin1String("/catalog");
        const QJsonArray data = co_await everyPage(client, library);
        const std::vector<Artist> catalog = decodeAll<Artist>(data);
        // A library artist with no catalog counterpart gives no songs rather than an error.
        if (catalog.empty()) {
            co_return std::vector<Song>{};
        }
        // When several catalog artists come back, only the first is used.
        catalogID = catalog.front().id;
    }
    // Always a catalog path here, since catalogID now names a catalog artist even when the given
    // artist was from the library.
    const QString item = co_await itemPath(client, false, type, catalogID);
    const QString path = item + QLatin1String("/view/top-songs");
    const QJsonArray data = co_await everyPage(client, path);
    co_return decodeAll<Song>(data);
}

} // namespace qf
