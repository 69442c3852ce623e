// Resolution of what the app holds into the items the engines and the screens need: songs, albums,
// artists, playlists, a collection's tracks and its queue source.
#include "app/data/MusicService.h"

#include "app/data/MusicServiceCaches.h"
#include "app/data/MusicServiceParts.h"

#include "platform/musickit/MusicCatalogResourceRequest.h"
#include "platform/musickit/MusicItemDecoder.h"
#include "platform/musickit/MusicKitError.h"
#include "platform/musickit/MusicLibraryRequest.h"
#include "platform/musickit/MusicRelationships.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace qf {

using namespace serviceParts;

namespace {

// A member that is absent or not a string reads as empty, so a track still forms with blank text.
// A string goes through MusicItemDecoder::bounded, as decoded items do.
QString textOr(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? MusicItemDecoder::bounded(value.toString()) : QString();
}

// Unlike textOr, this does not pass long text through. A string over the decoder's maximum length
// is refused, so the id and the artwork URL are taken as they are or not at all.
bool isBoundedText(const QJsonValue& value)
{
    return value.isString() && value.toString().size() <= MusicItemDecoder::maximumTextLength;
}

// Reads one entry of a raw playlist tracks page into a library track. An entry without a string id
// within the length limit, or without an attributes object, gives nullopt and is skipped. Duration
// arrives in milliseconds: 215000 becomes 215.0 seconds, and a missing value becomes 0.
std::optional<Track> serverTrack(const QJsonValue& item)
{
    const QJsonValue id = member(item, QLatin1String("id"));
    const QJsonValue attributesValue = member(item, QLatin1String("attributes"));
    if (!isBoundedText(id) || !attributesValue.isObject()) {
        return std::nullopt;
    }
    const QJsonObject attributes = attributesValue.toObject();
    const QJsonValue millis = attributes.value(QLatin1String("durationInMillis"));
    const QJsonValue artworkURL = member(attributes.value(QLatin1String("artwork")), QLatin1String("url"));
    std::optional<ArtworkRef> artwork;
    // Artwork is kept only when it is an object whose url passes the length check, and it carries
    // no background or text colour.
    if (attributes.value(QLatin1String("artwork")).isObject() && isBoundedText(artworkURL)) {
        artwork = ArtworkRef(text(artworkURL.toString()), std::nullopt, std::nullopt);
    }
    // A trackNumber that is not a whole number within integer's range is left out.
    return Track(ItemRef::library(text(id.toString())), text(textOr(attributes, QLatin1String("name"))),
                 text(textOr(attributes, QLatin1String("artistName"))),
                 text(textOr(attributes, QLatin1String("albumName"))),
                 millis.isDouble() ? millis.toDouble() / 1000.0 : 0.0, artwork,
                 integer(attributes.value(QLatin1String("trackNumber"))));
}

} // namespace

// Resolves many tracks at once. Refs not yet cached are fetched in as few requests as possible:
// one library request for all library ids, and catalog requests of up to 100 ids each. Every song
// fetched is cached, and the result pairs each track with its song in input order. Tracks with
// neither a catalog nor a library id are never requested, and any track whose song is not found is
// left out, so the result can be shorter than the input.
QCoro::Task<std::vector<std::pair<Track, Song>>> MusicService::songs(std::vector<Track> tracks)
{
    auto body = [this, tracks]() -> QCoro::Task<std::vector<std::pair<Track, Song>>> {
        std::vector<MusicItemID> libraryIDs;
        std::vector<MusicItemID> catalogIDs;
        for (const Track& track : tracks) {
            // A ref already in the cache needs no request.
            if (caches_->find(&Caches::songs, track.ref())) {
                continue;
            }
            if (const CatalogID* id = track.ref().catalogID()) {
                catalogIDs.push_back(MusicItemID{QString::fromStdString(id->raw())});
            } else if (const LibraryID* id = track.ref().libraryID()) {
                libraryIDs.push_back(MusicItemID{QString::fromStdString(id->raw())});
            }
        }
        MusicAPIClient& api = client();
        // All library ids go into one filtered request, however many there are.
        if (!libraryIDs.empty()) {
            MusicLibraryRequest<Song> request;
            request.filterMemberOf(libraryIDs);
            MusicItemCollection<Song> response = co_await request.response(api);
            for (Song& song : response.items) {
                // Each song is cached under the ref rebuilt from the id the server returned. The
                // lookup below finds it only if that ref equals the track's own ref.
                const ItemRef ref = refOf(song.id, true);
                caches_->store(&Caches::songs, ref, std::move(song));
            }
        }
        // Catalog ids go out in slices of 100. For example, 250 ids make requests for 0–99,
        // 100–199 and 200–249, with the last end clamped by min.
        for (std::size_t start = 0; start < catalogIDs.size(); start += 100) {
            const auto end = catalogIDs.begin() + static_cast<std::ptrdiff_t>(std::min(catalogIDs.size(), start + 100));
            const auto request = MusicCatalogResourceRequest<Song>::memberOf(
                std::vector<MusicItemID>(catalogIDs.begin() + static_cast<std::ptrdiff_t>(start), end));
            MusicItemCollection<Song> response = co_await request.response(api);
            for (Song& song : response.items) {
                const ItemRef ref = refOf(song.id, false);
                caches_->store(&Caches::songs, ref, std::move(song));
            }
        }
        // Each input track is looked up again in the cache, so the result keeps the input order
        // and a track listed twice appears twice.
        std::vector<std::pair<Track, Song>> result;
        for (const Track& track : tracks) {
            if (std::optional<Song> song = caches_->find(&Caches::songs, track.ref())) {
                result.emplace_back(track, std::move(*song));
            }
        }
        co_return result;
    };
    std::vector<std::pair<Track, Song>> found = co_await onWorker(body);
    co_return found;
}

// The lambda returns resolve's task, and onWorker awaits it on the worker thread.
QCoro::Task<std::optional<Song>> MusicService::song(Track track)
{
    auto body = [this, track] { return resolve(track); };
    std::optional<Song> found = co_await onWorker(body);
    co_return found;
}

// Tries the cache first, then one lookup by the track's ref. Only a found song is cached, so a
// miss is requested again on the next call.
QCoro::Task<std::optional<Song>> MusicService::resolve(const Track& track)
{
    if (std::optional<Song> cached = caches_->find(&Caches::songs, track.ref())) {
        co_return cached;
    }
    std::optional<Song> found = co_await lookup<Song>(track.ref());
    if (found) {
        caches_->store(&Caches::songs, track.ref(), *found);
    }
    co_return found;
}

// A catalog ref asks the catalog for that one id, and a library ref asks the library unless it is
// still pending. Any other ref gives nullopt without a request. Only the first returned item is
// used.
template <typename Item> QCoro::Task<std::optional<Item>> MusicService::lookup(const ItemRef& ref)
{
    if (const CatalogID* id = ref.catalogID()) {
        const auto request = MusicCatalogResourceRequest<Item>::equalTo(MusicItemID{QString::fromStdString(id->raw())});
        MusicItemCollection<Item> response = co_await request.response(client());
        std::vector<Item>& items = response.items;
        co_return items.empty() ? std::nullopt : std::optional<Item>(std::move(items.front()));
    }
    if (ref.isLibrary() && !isPending(ref)) {
        MusicLibraryRequest<Item> request;
        request.filterEqualTo(MusicItemID{QString::fromStdString(ref.libraryID()->raw())});
        MusicItemCollection<Item> response = co_await request.response(client());
        std::vector<Item>& items = response.items;
        co_return items.empty() ? std::nullopt : std::optional<Item>(std::move(items.front()));
    }
    co_return std::nullopt;
}

// These reads do not store what they look up; the cache holds only what other paths stored, such
// as Home, the library load and firstRelated.
QCoro::Task<std::optional<Album>> MusicService::album(const ItemRef& ref)
{
    if (std::optional<Album> cached = caches_->find(&Caches::albums, ref)) {
        co_return cached;
    }
    std::optional<Album> found = co_await lookup<Album>(ref);
    co_return found;
}

QCoro::Task<std::optional<Artist>> MusicService::artist(const ItemRef& ref)
{
    if (std::optional<Artist> cached = caches_->find(&Caches::artists, ref)) {
        co_return cached;
    }
    std::optional<Artist> found = co_await lookup<Artist>(ref);
    co_return found;
}

QCoro::Task<std::optional<Playlist>> MusicService::playlist(const ItemRef& ref)
{
    if (std::optional<Playlist> cached = caches_->find(&Caches::playlists, ref)) {
        co_return cached;
    }
    std::optional<Playlist> found = co_await lookup<Playlist>(ref);
    co_return found;
}

// Finds the item a queue is built from. Albums and playlists are found through cache then lookup;
// songs, artists and anything not found give nullopt.
QCoro::Task<std::optional<QueueSource>> MusicService::queueSource(Collection collection)
{
    auto body = [this, collection]() -> QCoro::Task<std::optional<QueueSource>> {
        switch (collection.kind()) {
        case ItemKind::album: {
            std::optional<Album> found = co_await album(collection.ref());
            if (found) {
                co_return QueueSource(std::move(*found));
            }
            break;
        }
        case ItemKind::playlist: {
            std::optional<Playlist> found = co_await playlist(collection.ref());
            if (found) {
                co_return QueueSource(std::move(*found));
            }
            break;
        }
        case ItemKind::station:
            // Stations come only from Home; none is ever requested.
            if (std::optional<Station> found = caches_->find(&Caches::stations, collection.ref())) {
                co_return QueueSource(std::move(*found));
            }
            break;
        case ItemKind::song:
        case ItemKind::artist:
            break;
        }
        co_return std::nullopt;
    };
    std::optional<QueueSource> source = co_await onWorker(body);
    co_return source;
}

// Resolves the track's song, then takes the first album its relationship lists.
QCoro::Task<std::optional<Collection>> MusicService::albumOf(Track track)
{
    return firstRelated(std::move(track), &MusicRelationships::albums, &Caches::albums);
}

QCoro::Task<std::optional<Collection>> MusicService::artistOf(Track track)
{
    return firstRelated(std::move(track), &MusicRelationships::artists, &Caches::artists);
}

// Shared by albumOf and artistOf: it resolves the track to a song, asks the song's relationship
// for related items, and keeps only the first. The collection takes its library flag from the
// track, and the item is cached under that same ref, so album() or artist() later finds it without
// a request.
template <typename Item>
QCoro::Task<std::optional<Collection>> MusicService::firstRelated(Track track, Related<Item> related,
                                                                  std::unordered_map<ItemRef, Item> Caches::*cache)
{
    auto body = [this, track, related, cache]() -> QCoro::Task<std::optional<Collection>> {
        const std::optional<Song> song = co_await resolve(track);
        if (!song) {
            co_return std::nullopt;
        }
        std::vector<Item> items = co_await related(client(), *song);
        if (items.empty()) {
            co_return std::nullopt;
        }
        Collection result = collection(items.front(), track.ref().isLibrary());
        caches_->store(cache, result.ref(), std::move(items.front()));
        co_return result;
    };
    std::optional<Collection> found = co_await onWorker(body);
    co_return found;
}

// Entries that are not songs are dropped. Each kept song is cached under its track's ref, which is
// what songs() and song() later look up.
std::vector<Track> MusicService::cacheSongs(const std::vector<MusicTrack>& entries, bool library)
{
    std::vector<Track> result;
    for (const MusicTrack& entry : entries) {
        if (const Song* song = std::get_if<Song>(&entry)) {
            result.push_back(track(*song, library));
            caches_->store(&Caches::songs, result.back().ref(), *song);
        }
    }
    return result;
}

// Lists a collection's tracks and caches each song on the way: albums and playlists through their
// tracks relationship, artists through their top songs. Songs, stations, pending playlists and
// anything not found give an empty list.
QCoro::Task<std::vector<Track>> MusicService::tracks(Collection collection)
{
    auto body = [this, collection]() -> QCoro::Task<std::vector<Track>> {
        const bool library = collection.ref().isLibrary();
        switch (collection.kind()) {
        case ItemKind::album: {
            const std::optional<Album> found = co_await album(collection.ref());
            if (found) {
                const std::vector<MusicTrack> entries = co_await MusicRelationships::tracks(client(), *found);
                co_return cacheSongs(entries, library);
            }
            break;
        }
        case ItemKind::playlist: {
            // A playlist still being created has no tracks on the server yet.
            if (isPending(collection.ref())) {
                break;
            }
            const std::optional<Playlist> found = co_await playlist(collection.ref());
            if (found) {
                const std::vector<MusicTrack> entries = co_await MusicRelationships::tracks(client(), *found);
                co_return cacheSongs(entries, library);
            }
            // A library playlist that the lookup did not return falls back to reading its tracks
            // pages directly.
            if (const LibraryID* id = collection.ref().libraryID()) {
                const LibraryID playlistID = *id;
                std::vector<Track> onServer = co_await serverTracks(playlistID);
                co_return onServer;
            }
            break;
        }
        case ItemKind::artist: {
            const std::optional<Artist> found = co_await artist(collection.ref());
            if (found) {
                std::vector<MusicTrack> entries;
                std::vector<Song> songs = co_await MusicRelationships::topSongs(client(), *found);
                for (Song& song : songs) {
                    entries.emplace_back(std::move(song));
                }
                // Top songs are cached under catalog refs, whatever the artist's own ref is.
                co_return cacheSongs(entries, false);
            }
            break;
        }
        case ItemKind::song:
        case ItemKind::station:
            break;
        }
        co_return std::vector<Track>{};
    };
    std::vector<Track> found = co_await onWorker(body);
    co_return found;
}

// Follows the playlist's tracks pages by their next links, asking for 100 per page, and collects
// each entry serverTrack can read. An id that cannot be a path segment gives an empty list. A
// reply that is not JSON, or a link back to a visited page, throws. A JSON reply that is not an
// object ends the listing with what has been gathered so far.
QCoro::Task<std::vector<Track>> MusicService::serverTracks(const LibraryID& playlist)
{
    std::vector<Track> result;
    const std::optional<QString> segment = pathSegment(playlist.raw());
    if (!segment) {
        co_return result;
    }
    std::optional<QString> next =
        QString::fromLatin1("v1/me/library/playlists/") + *segment + QString::fromLatin1("/tracks?limit=100");
    const QByteArray method("GET");
    const std::optional<QJsonObject> none;
    QSet<QString> visited;
    while (next) {
        QString path = *next;
        // A leading slash is dropped so a next link and the first path, which has none, compare
        // alike in visited.
        if (path.startsWith(QLatin1Char('/'))) {
            path.remove(0, 1);
        }
        // A server whose pages lead back to an earlier one would otherwise never end.
        if (visited.contains(path)) {
            throw MusicKitError::malformed(QString::fromLatin1("a page link leads back to an earlier page"));
        }
        visited.insert(path);
        const QByteArray reply = co_await send(path, method, none);
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
        if (error.error != QJsonParseError::NoError) {
            throw MusicKitError::malformed(QString::fromLatin1("not JSON"));
        }
        // Cleared before the page is read, so a page without a string next ends the loop.
        next.reset();
        if (!document.isObject()) {
            break;
        }
        const QJsonObject page = document.object();
        for (const QJsonValue& item : page.value(QLatin1String("data")).toArray()) {
            if (std::optional<Track> track = serverTrack(item)) {
                result.push_back(std::move(*track));
            }
        }
        if (page.value(QLatin1String("next")).isString()) {
            next = page.value(QLatin1String("next")).toString();
        }
    }
    co_return result;
}

} // namespace qf
