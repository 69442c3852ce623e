#pragma once

#include "app/data/KnownSongs.h"
#include "app/data/QueueSource.h"
#include "app/data/ServiceError.h"
#include "core/Collection.h"
#include "core/HomeUpdate.h"
#include "core/ItemRef.h"
#include "core/Library.h"
#include "core/Track.h"
#include "platform/medialibrary/MediaLibrary.h"
#include "platform/musickit/Album.h"
#include "platform/musickit/Artist.h"
#include "platform/musickit/Artwork.h"
#include "platform/musickit/MusicAPIClient.h"
#include "platform/musickit/MusicItem.h"
#include "platform/musickit/Playlist.h"
#include "platform/musickit/Song.h"
#include "platform/musickit/Station.h"

#include <QByteArray>
#include <QColor>
#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QThread>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qf {

// The one object through which the player reaches Apple Music, the web API and the local music
// library. Its operations run on a worker thread of its own, one at a time between awaits, and
// hand their results back to the thread that awaits them. Callers keep it alive until every
// operation they started has finished. The operations are virtual so that callers' tests can
// replace them.
class MusicService {
public:
    using ServiceError = qf::ServiceError;

    struct CatalogResults {
        std::vector<Track> songs;
        std::vector<Collection> collections;
        bool operator==(const CatalogResults&) const = default;
    };

    struct Suggestions {
        std::vector<std::string> terms;
        std::vector<Track> songs;
        std::vector<Collection> collections;
        bool operator==(const Suggestions&) const = default;
    };

    // The items of the local music library; called on a background thread.
    using LocalItems = std::function<std::vector<MediaLibrary::Item>()>;

    // The web API root from the environment and the music folder from the settings.
    MusicService();
    // No local library when localItems is empty.
    MusicService(std::optional<QUrl> apiBaseURL, LocalItems localItems);
    virtual ~MusicService();
    MusicService(const MusicService&) = delete;
    MusicService& operator=(const MusicService&) = delete;

    // "am-" + storefront country, with "-" + 12 hex digits of the library's identity when it has one;
    // none when the storefront cannot be read, so that the caller keeps the key it has.
    virtual QCoro::Task<std::optional<std::string>> accountKey(std::optional<Library> library);
    // The whole library, local files in place of the library songs they match. A failed load
    // changes nothing.
    virtual QCoro::Task<Library> loadLibrary();
    // Recently played and recommendations; a half whose request failed is absent. Fails with the
    // recently played request's error when both failed.
    virtual QCoro::Task<HomeUpdate> loadHome();
    // An album's tracks, an artist's top songs or a playlist's tracks.
    virtual QCoro::Task<std::vector<Track>> tracks(Collection collection);
    // The MusicKit songs that play the tracks, in track order; unresolved tracks are left out.
    virtual QCoro::Task<std::vector<std::pair<Track, Song>>> songs(std::vector<Track> tracks);
    virtual QCoro::Task<std::optional<Song>> song(Track track);
    virtual QCoro::Task<std::optional<QueueSource>> queueSource(Collection collection);
    // A new library playlist; none when the server's answer names none.
    virtual QCoro::Task<std::optional<Collection>> createPlaylist(std::string name, std::vector<Track> tracks);
    virtual QCoro::Task<> add(std::vector<Track> tracks, Collection playlist);
    // Never fails: anything but a rating of 1 is false.
    virtual QCoro::Task<bool> isLoved(Track track);
    virtual QCoro::Task<> setLoved(bool loved, Track track);
    virtual QCoro::Task<std::optional<Collection>> albumOf(Track track);
    virtual QCoro::Task<std::optional<Collection>> artistOf(Track track);
    virtual QCoro::Task<CatalogResults> searchCatalog(std::string term);
    virtual QCoro::Task<Suggestions> searchSuggestions(std::string term);

    // Songs a library load hands back in place of the equal ones it decodes (see KnownSongs); any
    // thread. Set them empty once the load has ended, so they hold no tracks the library let go.
    void setKnownSongs(KnownSongs::Songs songs) { knownSongs_->set(std::move(songs)); }

    // Songs the song request of the last successful library load returned; any thread.
    std::int64_t indexedSongCount() const { return indexedSongCount_.load(); }

    static Track track(const Song& song, bool library);
    static Collection collection(const Album& album, bool library);
    static Collection collection(const Artist& artist, bool library);
    static Collection collection(const Playlist& playlist, bool library);
    static std::optional<ArtworkRef> artwork(const std::optional<Artwork>& artwork);
    // 0xRRGGBB of an sRGB colour, components truncated toward zero; none for an invalid colour.
    static std::optional<std::uint32_t> rgb(const QColor& color);
    // The playable song files of the local library; any failure gives an empty list.
    static std::vector<Track> localFiles(const std::vector<MediaLibrary::Item>& items);
    // The library songs in order, each that matches a local file by title, artist, album and
    // rounded duration carrying the file's ref.
    static std::vector<Track> preferLocalFiles(std::vector<Track> songs, const std::vector<Track>& local);
    static std::string matchKey(const Track& track);
    static std::optional<std::string> ratingPath(const Track& track);
    static QJsonArray trackData(const std::vector<Track>& tracks);

private:
    struct Caches;

    // Runs body on the worker and comes back to the calling thread with its result or error. The
    // body lives in the caller's frame until the task ends.
    template <typename Body> std::invoke_result_t<Body&> onWorker(Body& body);

    // The rest run on the worker only; their arguments live in the caller's frame until they end.
    MusicAPIClient& client();
    QCoro::Task<Library> decodeLibrary();
    // The local files on a background thread. Nothing waits on the future when a load fails, so
    // that a failed load does not have to wait for its scan.
    QFuture<std::vector<Track>> startLocalScan();
    // A request to a path under the web API root; a status outside 200 to 299 is ServiceError::Http.
    QCoro::Task<QByteArray> send(const QString& path, const QByteArray& method, const std::optional<QJsonObject>& body);
    QCoro::Task<std::vector<Track>> serverTracks(const LibraryID& playlist);
    QCoro::Task<std::optional<Song>> resolve(const Track& track);
    template <typename Item> QCoro::Task<std::optional<Item>> lookup(const ItemRef& ref);
    QCoro::Task<std::optional<Album>> album(const ItemRef& ref);
    QCoro::Task<std::optional<Artist>> artist(const ItemRef& ref);
    QCoro::Task<std::optional<Playlist>> playlist(const ItemRef& ref);
    // The first item the track's song is related to by `related`, as a collection, written to
    // `cache`; none when the song or the item is not found.
    template <typename Item> using Related = QCoro::Task<std::vector<Item>> (*)(MusicAPIClient&, Song);
    template <typename Item>
    QCoro::Task<std::optional<Collection>> firstRelated(Track track, Related<Item> related,
                                                        std::unordered_map<ItemRef, Item> Caches::*cache);
    // The songs of a track list as tracks, each written to the song cache.
    std::vector<Track> cacheSongs(const std::vector<MusicTrack>& entries, bool library);
    std::optional<Collection> homeEntry(const MusicItem& item);

    std::optional<QUrl> apiBaseURL_;
    LocalItems localItems_;
    std::unique_ptr<Caches> caches_;
    std::atomic<std::int64_t> indexedSongCount_{0};
    std::shared_ptr<KnownSongs> knownSongs_ = std::make_shared<KnownSongs>();
    QThread worker_;
    // Lives on the worker, so that work can be handed to it.
    std::unique_ptr<QObject> workerContext_;
    // Made and destroyed on the worker, which owns its network connections.
    std::unique_ptr<MusicAPIClient> client_;
};

} // namespace qf
