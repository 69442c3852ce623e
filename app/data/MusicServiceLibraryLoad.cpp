// The library load: the four lists side by side, each page mapped as it arrives, and the local files
// that stand in for songs they match.
#include "app/data/MusicService.h"

#include "app/data/MusicServiceCaches.h"
#include "app/data/MusicServiceParts.h"

#include "core/SearchIndex.h"
#include "platform/musickit/MusicLibraryRequest.h"

#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>

#include <cmath>
#include <exception>
#include <filesystem>
#include <malloc.h>
#include <mutex>
#include <unordered_map>

namespace qf {

using namespace serviceParts;

namespace {

struct LoadState {
    bool failed = false;
};

// Every item of one library list, each turned into what the load keeps by `keep` as its page
// arrives. Once a sibling list has failed, the next page to arrive stops it.
template <typename Item, typename Keep>
QCoro::Task<std::vector<std::invoke_result_t<Keep&, Item&&>>> loadAll(MusicAPIClient& api,
                                                                      std::shared_ptr<LoadState> state, Keep keep)
{
    // Named, not a temporary inside the co_await: GCC 12 destroys such temporaries twice.
    const auto keepUnlessStopped = [state, keep](Item&& item) {
        if (state->failed) {
            throw LoadCancelled{};
        }
        return keep(std::move(item));
    };
    std::vector<std::invoke_result_t<Keep&, Item&&>> kept;
    try {
        kept = co_await MusicLibraryRequest<Item>::all(api, keepUnlessStopped);
    } catch (const LoadCancelled&) {
        throw;
    } catch (...) {
        state->failed = true;
        throw;
    }
    co_return kept;
}

template <typename Item> Item asIs(Item&& item)
{
    return std::move(item);
}

} // namespace

QCoro::Task<Library> MusicService::loadLibrary()
{
    auto body = [this]() -> QCoro::Task<Library> {
        Library library = co_await decodeLibrary();
        // The memory the pages left free goes back to the system once the library is on its way:
        // trimming every heap takes a few hundred milliseconds the caller need not wait for.
        QMetaObject::invokeMethod(
            workerContext_.get(), [] { malloc_trim(0); }, Qt::QueuedConnection);
        co_return library;
    };
    Library library = co_await onWorker(body);
    co_return library;
}

QCoro::Task<Library> MusicService::decodeLibrary()
{
    MusicAPIClient& api = client();
    auto state = std::make_shared<LoadState>();
    // The scan needs nothing from the requests, so it runs while they are on their way.
    QFuture<std::vector<Track>> localScan = startLocalScan();
    // All four start at once and share the client's pages in flight; songs are mapped page by
    // page as their pages arrive, each unchanged one to the track the app already holds.
    QCoro::Task<std::vector<Track>> songsTask =
        loadAll<Song>(api, state, [known = knownSongs_](Song&& song) { return known->reuse(track(song, true)); });
    QCoro::Task<std::vector<Album>> albumsTask = loadAll<Album>(api, state, asIs<Album>);
    QCoro::Task<std::vector<Artist>> artistsTask = loadAll<Artist>(api, state, asIs<Artist>);
    QCoro::Task<std::vector<Playlist>> playlistsTask = loadAll<Playlist>(api, state, asIs<Playlist>);
    Outcome<std::vector<Track>> songs = co_await settle(std::move(songsTask));
    Outcome<std::vector<Album>> albums = co_await settle(std::move(albumsTask));
    Outcome<std::vector<Artist>> artists = co_await settle(std::move(artistsTask));
    Outcome<std::vector<Playlist>> playlists = co_await settle(std::move(playlistsTask));
    for (const std::exception_ptr& error : {songs.error, albums.error, artists.error, playlists.error}) {
        if (error) {
            std::rethrow_exception(error);
        }
    }

    indexedSongCount_.store(static_cast<std::int64_t>(songs.value->size()));
    for (const Playlist& playlist : *playlists.value) {
        caches_->store(&Caches::playlists, refOf(playlist.id, true), playlist);
    }
    std::vector<Track> tracks = std::move(*songs.value);
    songs.value.reset();

    const std::vector<Track> local = co_await localScan;
    Library library;
    library.songs = preferLocalFiles(std::move(tracks), local);
    library.albums.reserve(albums.value->size());
    for (const Album& album : *albums.value) {
        library.albums.push_back(collection(album, true));
    }
    library.artists.reserve(artists.value->size());
    for (const Artist& artist : *artists.value) {
        library.artists.push_back(collection(artist, true));
    }
    library.playlists.reserve(playlists.value->size());
    for (const Playlist& playlist : *playlists.value) {
        library.playlists.push_back(collection(playlist, true));
    }
    co_return library;
}

QFuture<std::vector<Track>> MusicService::startLocalScan()
{
    auto promise = std::make_shared<QPromise<std::vector<Track>>>();
    QFuture<std::vector<Track>> future = promise->future();
    promise->start();
    if (!localItems_) {
        promise->addResult(std::vector<Track>{});
        promise->finish();
        return future;
    }
    QThreadPool::globalInstance()->start([promise, items = localItems_] {
        // The scan cache file takes one scan at a time, also when an earlier load gave up on its scan.
        static std::mutex scanning;
        const std::lock_guard lock(scanning);
        // A pool thread that never had a priority of its own goes back to the normal one.
        const QThread::Priority previous = QThread::currentThread()->priority();
        QThread::currentThread()->setPriority(QThread::LowPriority);
        std::vector<Track> files;
        try {
            files = localFiles(items());
        } catch (const std::exception&) {
            // Without a readable local library the load goes on without local files.
            files.clear();
        }
        promise->addResult(std::move(files));
        promise->finish();
        QThread::currentThread()->setPriority(previous == QThread::InheritPriority ? QThread::NormalPriority
                                                                                   : previous);
    });
    return future;
}

std::vector<Track> MusicService::localFiles(const std::vector<MediaLibrary::Item>& items)
{
    std::vector<Track> tracks;
    for (const MediaLibrary::Item& item : items) {
        if (item.mediaKind != MediaLibrary::MediaKind::song || item.locationType != MediaLibrary::LocationType::file ||
            item.isDRMProtected || !item.location) {
            continue;
        }
        const std::optional<Url> url = Url::parse(*item.location);
        const std::optional<std::string> path = url ? url->localPath() : std::nullopt;
        // The path's bytes as they are: a name that is not valid text still names its file.
        std::error_code error;
        if (!path || !std::filesystem::exists(*path, error)) {
            continue;
        }
        tracks.emplace_back(ItemRef::local(*url), item.title, item.artistName.value_or(""),
                            item.albumTitle.value_or(""), static_cast<double>(item.totalTime) / 1000.0, std::nullopt,
                            item.trackNumber >= 1 ? std::optional<std::int64_t>(item.trackNumber) : std::nullopt,
                            item.addedDate);
    }
    return tracks;
}

std::string MusicService::matchKey(const Track& track)
{
    const double seconds = std::round(track.duration());
    return SearchIndex::fold(std::string(track.title()) + "|" + std::string(track.artist()) + "|" +
                             std::string(track.album()) + "|" + std::to_string(static_cast<long long>(seconds)));
}

std::vector<Track> MusicService::preferLocalFiles(std::vector<Track> songs, const std::vector<Track>& local)
{
    std::vector<Track> result = std::move(songs);
    if (local.empty()) {
        return result;
    }
    std::unordered_map<std::string, const Track*> byKey;
    byKey.reserve(local.size());
    for (const Track& file : local) {
        byKey.try_emplace(matchKey(file), &file);
    }
    for (Track& song : result) {
        const auto found = byKey.find(matchKey(song));
        if (found != byKey.end()) {
            song = Track(found->second->ref(), song.title(), song.artist(), song.album(), song.duration(),
                         song.artwork(), song.trackNumber(), song.dateAdded());
        }
    }
    return result;
}

} // namespace qf
