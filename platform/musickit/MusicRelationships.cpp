#include "platform/musickit/MusicRelationships.h"

#include "platform/musickit/MusicItemTraits.h"

#include <limits>

namespace qf {

namespace {

QCoro::Task<QString> itemPath(MusicAPIClient& client, bool isLibrary, QString type, MusicItemID id)
{
    const QString item = type + QLatin1Char('/') + MusicAPIClient::segment(id);
    if (isLibrary) {
        co_return QLatin1String("/v1/me/library/") + item;
    }
    co_return QLatin1String("/v1/catalog/") + MusicAPIClient::segment(MusicItemID{co_await client.storefront()}) +
        QLatin1Char('/') + item;
}

QCoro::Task<QJsonArray> everyPage(MusicAPIClient& client, QString path)
{
    const MusicPage page = co_await client.getItems(client.url(path), std::numeric_limits<int>::max(),
                                                    std::make_shared<MusicPageTrail>(), true);
    co_return page.data;
}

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
    const QString path = co_await itemPath(client, song.isLibrary, QStringLiteral("songs"), song.id);
    co_return decodeAll<Album>(co_await everyPage(client, path + QLatin1String("/albums")));
}

QCoro::Task<std::vector<Artist>> MusicRelationships::artists(MusicAPIClient& client, Song song)
{
    const QString path = co_await itemPath(client, song.isLibrary, QStringLiteral("songs"), song.id);
    co_return decodeAll<Artist>(co_await everyPage(client, path + QLatin1String("/artists")));
}

QCoro::Task<std::vector<MusicTrack>> MusicRelationships::tracks(MusicAPIClient& client, Album album)
{
    const QString path = co_await itemPath(client, album.isLibrary, QStringLiteral("albums"), album.id);
    co_return decodeTracks(co_await everyPage(client, path + QLatin1String("/tracks")));
}

QCoro::Task<std::vector<MusicTrack>> MusicRelationships::tracks(MusicAPIClient& client, Playlist playlist)
{
    const QString path = co_await itemPath(client, playlist.isLibrary, QStringLiteral("playlists"), playlist.id);
    co_return decodeTracks(co_await everyPage(client, path + QLatin1String("/tracks")));
}

QCoro::Task<std::vector<Song>> MusicRelationships::topSongs(MusicAPIClient& client, Artist artist)
{
    MusicItemID catalogID = artist.id;
    if (artist.isLibrary) {
        const QString library = co_await itemPath(client, true, QStringLiteral("artists"), artist.id);
        const std::vector<Artist> catalog =
            decodeAll<Artist>(co_await everyPage(client, library + QLatin1String("/catalog")));
        if (catalog.empty()) {
            co_return std::vector<Song>{};
        }
        catalogID = catalog.front().id;
    }
    const QString path = co_await itemPath(client, false, QStringLiteral("artists"), catalogID);
    co_return decodeAll<Song>(co_await everyPage(client, path + QLatin1String("/view/top-songs")));
}

} // namespace qf
