#include "app/data/MusicService.h"

#include "app/data/MusicServiceCaches.h"

#include "core/SearchIndex.h"
#include "platform/musickit/MusicCatalogResourceRequest.h"
#include "platform/musickit/MusicCatalogSearchRequest.h"
#include "platform/musickit/MusicCatalogSearchSuggestionsRequest.h"
#include "platform/musickit/MusicDataRequest.h"
#include "platform/musickit/MusicKitError.h"
#include "platform/musickit/MusicLibraryRequest.h"
#include "platform/musickit/MusicPersonalRecommendationsRequest.h"
#include "platform/musickit/MusicRecentlyPlayedRequest.h"
#include "platform/musickit/MusicRelationships.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPromise>
#include <QSet>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorothread.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace qf {

namespace {

std::string text(const QString& value)
{
    return value.toStdString();
}

ItemRef refOf(const MusicItemID& id, bool library)
{
    return library ? ItemRef::library(text(id.rawValue)) : ItemRef::catalog(text(id.rawValue));
}

// Thrown inside a library load whose sibling request failed, so that it stops early.
struct LoadCancelled {};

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

template <typename Task> struct TaskValue;
template <typename T> struct TaskValue<QCoro::Task<T>> {
    using type = T;
};

template <typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool cancelled = false;
};

template <typename T> QCoro::Task<Outcome<T>> settle(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        T value = co_await std::move(task);
        outcome.value.emplace(std::move(value));
    } catch (const LoadCancelled&) {
        outcome.cancelled = true;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// Only a "7777" that stands alone as a number is the requested size.
QString sizePlaceholders(QString url)
{
    static const QLatin1String size("7777");
    qsizetype from = 0;
    while ((from = url.indexOf(size, from)) >= 0) {
        const qsizetype end = from + size.size();
        const bool digitBefore = from > 0 && url[from - 1].isDigit();
        const bool digitAfter = end < url.size() && url[end].isDigit();
        if (digitBefore || digitAfter) {
            from = end;
            continue;
        }
        url.replace(from, size.size(), QLatin1String("{w}"));
        from += 3;
    }
    url.replace(QLatin1String("{w}x{w}"), QLatin1String("{w}x{h}"));
    return url;
}

std::vector<std::string> libraryIDs(const auto& items, std::size_t limit)
{
    std::vector<std::string> ids;
    for (std::size_t index = 0; index < std::min(limit, items.size()); ++index) {
        if (const LibraryID* id = items[index].ref().libraryID()) {
            ids.push_back(id->raw());
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

MusicService::MusicService()
    : MusicService(MusicAPIClient::defaultBaseURL(),
                   [library = MediaLibrary::fromSettings()] { return library.allMediaItems(); })
{}

MusicService::MusicService(std::optional<QUrl> apiBaseURL, LocalItems localItems)
    : apiBaseURL_(std::move(apiBaseURL)), localItems_(std::move(localItems)), caches_(std::make_unique<Caches>())
{
    worker_.setObjectName(QString::fromLatin1("MusicService"));
    workerContext_ = std::make_unique<QObject>();
    workerContext_->moveToThread(&worker_);
    worker_.start();
}

MusicService::~MusicService()
{
    // The client's network connections belong to the worker and end there.
    QMetaObject::invokeMethod(
        workerContext_.get(), [this] { client_.reset(); }, Qt::BlockingQueuedConnection);
    worker_.quit();
    worker_.wait();
}

template <typename Body> std::invoke_result_t<Body&> MusicService::onWorker(Body& body)
{
    using Value = typename TaskValue<std::invoke_result_t<Body&>>::type;
    QThread* caller = QThread::currentThread();
    co_await QCoro::moveToThread(&worker_);
    std::exception_ptr error;
    if constexpr (std::is_void_v<Value>) {
        try {
            co_await body();
        } catch (...) {
            error = std::current_exception();
        }
        co_await QCoro::moveToThread(caller);
        if (error) {
            std::rethrow_exception(error);
        }
    } else {
        std::optional<Value> result;
        try {
            result.emplace(co_await body());
        } catch (...) {
            error = std::current_exception();
        }
        co_await QCoro::moveToThread(caller);
        if (error) {
            std::rethrow_exception(error);
        }
        co_return std::move(*result);
    }
}

MusicAPIClient& MusicService::client()
{
    Q_ASSERT(QThread::currentThread() == &worker_);
    if (!client_) {
        client_ = std::make_unique<MusicAPIClient>(apiBaseURL_);
    }
    return *client_;
}

QCoro::Task<std::optional<std::string>> MusicService::accountKey(std::optional<Library> library)
{
    auto body = [this, library = std::move(library)]() -> QCoro::Task<std::optional<std::string>> {
        std::string country;
        try {
            const QString code = co_await MusicDataRequest::currentCountryCode(client());
            country = text(code);
        } catch (...) {
            country.clear();
        }
        // A key made up without the storefront would switch accounts and delete the user's snapshot.
        if (country.empty()) {
            co_return std::nullopt;
        }
        const std::string key = "am-" + country;
        if (!library) {
            co_return key;
        }
        std::vector<std::string> ids = libraryIDs(library->playlists, library->playlists.size());
        if (ids.empty()) {
            ids = libraryIDs(library->songs, 50);
        }
        if (ids.empty()) {
            co_return key;
        }
        QByteArray joined;
        for (const std::string& id : ids) {
            if (!joined.isEmpty()) {
                joined.append('\n');
            }
            joined.append(id.data(), static_cast<qsizetype>(id.size()));
        }
        const QByteArray digest = QCryptographicHash::hash(joined, QCryptographicHash::Sha256).left(6);
        co_return key + "-" + digest.toHex().toStdString();
    };
    co_return co_await onWorker(body);
}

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
    co_return co_await onWorker(body);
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

// Web API requests.

namespace {

const QLatin1String pendingPrefix("pending:");

// An id as one path segment; none for an id that is empty, a dot segment or not yet known to
// the server (a playlist still being created).
std::optional<QString> pathSegment(const std::string& raw)
{
    const QString id = QString::fromStdString(raw);
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..") || id.startsWith(pendingPrefix)) {
        return std::nullopt;
    }
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

bool isPending(const ItemRef& ref)
{
    const LibraryID* id = ref.libraryID();
    return id && QString::fromStdString(id->raw()).startsWith(pendingPrefix);
}

QJsonValue member(const QJsonValue& value, QLatin1String key)
{
    return value.toObject().value(key);
}

QString textOr(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

std::optional<std::int64_t> integer(const QJsonValue& value)
{
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    if (number != std::trunc(number) || std::abs(number) > 9.0e15) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(number);
}

std::optional<Track> serverTrack(const QJsonValue& item)
{
    const QJsonValue id = member(item, QLatin1String("id"));
    const QJsonValue attributesValue = member(item, QLatin1String("attributes"));
    if (!id.isString() || !attributesValue.isObject()) {
        return std::nullopt;
    }
    const QJsonObject attributes = attributesValue.toObject();
    const QJsonValue millis = attributes.value(QLatin1String("durationInMillis"));
    const QJsonValue artworkURL = member(attributes.value(QLatin1String("artwork")), QLatin1String("url"));
    std::optional<ArtworkRef> artwork;
    if (attributes.value(QLatin1String("artwork")).isObject() && artworkURL.isString()) {
        artwork = ArtworkRef(text(artworkURL.toString()), std::nullopt, std::nullopt);
    }
    return Track(ItemRef::library(text(id.toString())), text(textOr(attributes, QLatin1String("name"))),
                 text(textOr(attributes, QLatin1String("artistName"))),
                 text(textOr(attributes, QLatin1String("albumName"))),
                 millis.isDouble() ? millis.toDouble() / 1000.0 : 0.0, artwork,
                 integer(attributes.value(QLatin1String("trackNumber"))));
}

} // namespace

std::optional<std::string> MusicService::ratingPath(const Track& track)
{
    const char* kind = track.ref().isCatalog() ? "v1/me/ratings/songs/" : "v1/me/ratings/library-songs/";
    const std::string* raw = track.ref().isCatalog()   ? &track.ref().catalogID()->raw()
                             : track.ref().isLibrary() ? &track.ref().libraryID()->raw()
                                                       : nullptr;
    if (!raw) {
        return std::nullopt;
    }
    const std::optional<QString> segment = pathSegment(*raw);
    if (!segment) {
        return std::nullopt;
    }
    return kind + text(*segment);
}

QJsonArray MusicService::trackData(const std::vector<Track>& tracks)
{
    QJsonArray data;
    for (const Track& track : tracks) {
        if (const CatalogID* id = track.ref().catalogID()) {
            data.append(QJsonObject{{QString::fromLatin1("id"), QString::fromStdString(id->raw())},
                                    {QString::fromLatin1("type"), QString::fromLatin1("songs")}});
        } else if (const LibraryID* id = track.ref().libraryID()) {
            data.append(QJsonObject{{QString::fromLatin1("id"), QString::fromStdString(id->raw())},
                                    {QString::fromLatin1("type"), QString::fromLatin1("library-songs")}});
        }
    }
    return data;
}

QCoro::Task<QByteArray> MusicService::send(const QString& path, const QByteArray& method,
                                           const std::optional<QJsonObject>& body)
{
    MusicAPIClient& api = client();
    const QUrl url = apiBaseURL_ ? QUrl(apiBaseURL_->toString() + QLatin1Char('/') + path, QUrl::StrictMode) : QUrl();
    if (!url.isValid() || !api.isUnderRoot(url)) {
        throw ServiceError(ServiceError::BadURL{});
    }
    MusicDataRequest request{QNetworkRequest(url), method, {}};
    request.urlRequest.setTransferTimeout(60000);
    if (body) {
        request.urlRequest.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromLatin1("application/json"));
        request.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    MusicDataResponse response;
    try {
        response = co_await request.response(api);
    } catch (const MusicKitError& error) {
        // A redirect is never followed; to the caller it is a refusal like any other status.
        if (error.kind() == MusicKitError::Kind::redirect) {
            throw ServiceError(ServiceError::Http{error.status()});
        }
        throw;
    }
    if (response.statusCode < 200 || response.statusCode > 299) {
        throw ServiceError(ServiceError::Http{response.statusCode});
    }
    co_return response.data;
}

QCoro::Task<bool> MusicService::isLoved(Track track)
{
    auto body = [this, track]() -> QCoro::Task<bool> {
        const std::optional<std::string> path = ratingPath(track);
        if (!path || !apiBaseURL_) {
            co_return false;
        }
        const QUrl url(apiBaseURL_->toString() + QLatin1Char('/') + QString::fromStdString(*path), QUrl::StrictMode);
        MusicDataResponse response;
        try {
            MusicDataRequest request{QNetworkRequest(url), QByteArray("GET"), {}};
            request.urlRequest.setTransferTimeout(60000);
            response = co_await request.response(client());
        } catch (const std::exception&) {
            co_return false;
        }
        // The status is not looked at: only a rating of 1 in the body counts.
        const QJsonValue first =
            QJsonDocument::fromJson(response.data).object().value(QLatin1String("data")).toArray().first();
        const QJsonValue value = member(member(first, QLatin1String("attributes")), QLatin1String("value"));
        co_return integer(value) == 1;
    };
    co_return co_await onWorker(body);
}

QCoro::Task<> MusicService::setLoved(bool loved, Track track)
{
    auto body = [this, loved, track]() -> QCoro::Task<> {
        const std::optional<std::string> path = ratingPath(track);
        if (!path) {
            throw ServiceError(track.ref().isLocal() ? ServiceError::Reason(ServiceError::NotEditable{})
                                                     : ServiceError::Reason(ServiceError::BadURL{}));
        }
        const QString target = QString::fromStdString(*path);
        const QByteArray method(loved ? "PUT" : "DELETE");
        std::optional<QJsonObject> rating;
        if (loved) {
            rating = QJsonObject{{QString::fromLatin1("type"), QString::fromLatin1("rating")},
                                 {QString::fromLatin1("attributes"), QJsonObject{{QString::fromLatin1("value"), 1}}}};
        }
        co_await send(target, method, rating);
    };
    co_await onWorker(body);
}

QCoro::Task<std::optional<Collection>> MusicService::createPlaylist(std::string name, std::vector<Track> tracks)
{
    auto body = [this, name, tracks]() -> QCoro::Task<std::optional<Collection>> {
        std::optional<QJsonObject> content =
            QJsonObject{{QString::fromLatin1("attributes"),
                         QJsonObject{{QString::fromLatin1("name"), QString::fromStdString(name)}}}};
        if (!tracks.empty()) {
            content->insert(QString::fromLatin1("relationships"),
                            QJsonObject{{QString::fromLatin1("tracks"),
                                         QJsonObject{{QString::fromLatin1("data"), trackData(tracks)}}}});
        }
        const QString target = QString::fromLatin1("v1/me/library/playlists");
        const QByteArray method("POST");
        const QByteArray reply = co_await send(target, method, content);
        const QJsonValue first = QJsonDocument::fromJson(reply).object().value(QLatin1String("data")).toArray().first();
        const QJsonValue id = member(first, QLatin1String("id"));
        if (!id.isString()) {
            co_return std::nullopt;
        }
        co_return Collection(ItemRef::library(text(id.toString())), ItemKind::playlist, name, "Playlist", std::nullopt,
                             true);
    };
    co_return co_await onWorker(body);
}

QCoro::Task<> MusicService::add(std::vector<Track> tracks, Collection playlist)
{
    auto body = [this, tracks, playlist]() -> QCoro::Task<> {
        if (isPending(playlist.ref())) {
            throw ServiceError(ServiceError::StillBeingCreated{playlist.title()});
        }
        const LibraryID* id = playlist.ref().libraryID();
        const std::optional<QString> segment = id ? pathSegment(id->raw()) : std::nullopt;
        if (!segment) {
            throw ServiceError(ServiceError::NotEditable{});
        }
        const std::optional<QJsonObject> content = QJsonObject{{QString::fromLatin1("data"), trackData(tracks)}};
        const QString target =
            QString::fromLatin1("v1/me/library/playlists/") + *segment + QString::fromLatin1("/tracks");
        const QByteArray method("POST");
        co_await send(target, method, content);
    };
    co_await onWorker(body);
}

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
        if (!path || !QFileInfo::exists(QString::fromStdString(*path))) {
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

Track MusicService::track(const Song& song, bool library)
{
    return Track(refOf(song.id, library), text(song.title), text(song.artistName), text(song.albumTitle.value_or("")),
                 song.duration.value_or(0.0), artwork(song.artwork),
                 song.trackNumber ? std::optional<std::int64_t>(*song.trackNumber) : std::nullopt,
                 song.libraryAddedDate);
}

Collection MusicService::collection(const Album& album, bool library)
{
    return Collection(refOf(album.id, library), ItemKind::album, text(album.title), text(album.artistName),
                      artwork(album.artwork), false);
}

Collection MusicService::collection(const Artist& artist, bool library)
{
    return Collection(refOf(artist.id, library), ItemKind::artist, text(artist.name), "Artist", artwork(artist.artwork),
                      false);
}

Collection MusicService::collection(const Playlist& playlist, bool library)
{
    // Library playlists carry no type but say themselves whether they take tracks.
    const bool editable =
        library && playlist.canEdit.value_or(true) && (!playlist.kind || *playlist.kind == Playlist::Kind::userShared);
    return Collection(refOf(playlist.id, library), ItemKind::playlist, text(playlist.name),
                      text(playlist.curatorName.value_or(QString::fromLatin1("Playlist"))), artwork(playlist.artwork),
                      editable);
}

std::optional<ArtworkRef> MusicService::artwork(const std::optional<Artwork>& artwork)
{
    if (!artwork) {
        return std::nullopt;
    }
    const std::optional<QUrl> url = artwork->url(7777, 7777);
    if (!url) {
        return std::nullopt;
    }
    const QString& urlTemplate = artwork->urlTemplate;
    // A template that already names both sides is right as it is; only a URL with a fixed size
    // has that size turned back into placeholders. The format is named here, as url() does.
    const QString kept = urlTemplate.contains(QLatin1String("{w}")) && urlTemplate.contains(QLatin1String("{h}"))
                             ? QString(urlTemplate).replace(QLatin1String("{f}"), QLatin1String("png"))
                             : sizePlaceholders(url->toString(QUrl::FullyEncoded));
    return ArtworkRef(text(kept), artwork->backgroundColor, artwork->primaryTextColor);
}

std::optional<std::uint32_t> MusicService::rgb(const QColor& color)
{
    if (!color.isValid()) {
        return std::nullopt;
    }
    const QColor srgb = color.toRgb();
    const auto component = [](float value) { return static_cast<std::uint32_t>(value * 255.0f); };
    return component(srgb.redF()) << 16 | component(srgb.greenF()) << 8 | component(srgb.blueF());
}

// Home, resolution, collection tracks and catalog search.

std::optional<Collection> MusicService::homeEntry(const MusicItem& item)
{
    if (const auto* album = std::get_if<Album>(&item)) {
        Collection entry = collection(*album, false);
        caches_->store(&Caches::albums, entry.ref(), *album);
        return entry;
    }
    if (const auto* playlist = std::get_if<Playlist>(&item)) {
        Collection entry = collection(*playlist, false);
        caches_->store(&Caches::playlists, entry.ref(), *playlist);
        return entry;
    }
    if (const auto* station = std::get_if<Station>(&item)) {
        Collection entry(refOf(station->id, false), ItemKind::station, text(station->name), "Station",
                         artwork(station->artwork), false);
        caches_->store(&Caches::stations, entry.ref(), *station);
        return entry;
    }
    return std::nullopt;
}

QCoro::Task<HomeUpdate> MusicService::loadHome()
{
    auto body = [this]() -> QCoro::Task<HomeUpdate> {
        MusicAPIClient& api = client();
        const MusicRecentlyPlayedRequest recentRequest;
        const MusicPersonalRecommendationsRequest recommendationsRequest;
        // Both start at once.
        QCoro::Task<std::vector<MusicItem>> recentTask = recentRequest.response(api);
        QCoro::Task<std::vector<MusicPersonalRecommendationsRequest::Recommendation>> recommendationsTask =
            recommendationsRequest.response(api);
        Outcome<std::vector<MusicItem>> recent = co_await settle(std::move(recentTask));
        Outcome<std::vector<MusicPersonalRecommendationsRequest::Recommendation>> groups =
            co_await settle(std::move(recommendationsTask));
        if (recent.error && groups.error) {
            std::rethrow_exception(recent.error);
        }

        HomeUpdate home;
        if (recent.value) {
            home.recentlyPlayed.emplace();
            for (std::size_t index = 0; index < std::min<std::size_t>(recent.value->size(), 20); ++index) {
                if (std::optional<Collection> entry = homeEntry((*recent.value)[index])) {
                    home.recentlyPlayed->push_back(std::move(*entry));
                }
            }
        }
        if (groups.value) {
            std::vector<Collection>& recommendations = home.recommendations.emplace();
            for (std::size_t group = 0; group < std::min<std::size_t>(groups.value->size(), 3); ++group) {
                const std::vector<MusicItem>& items = (*groups.value)[group].items;
                for (std::size_t index = 0; index < std::min<std::size_t>(items.size(), 10); ++index) {
                    if (std::optional<Collection> entry = homeEntry(items[index])) {
                        recommendations.push_back(std::move(*entry));
                    }
                }
            }
            if (recommendations.size() > 20) {
                recommendations.erase(recommendations.begin() + 20, recommendations.end());
            }
        }
        co_return home;
    };
    co_return co_await onWorker(body);
}

QCoro::Task<std::vector<std::pair<Track, Song>>> MusicService::songs(std::vector<Track> tracks)
{
    auto body = [this, tracks]() -> QCoro::Task<std::vector<std::pair<Track, Song>>> {
        std::vector<MusicItemID> libraryIDs;
        std::vector<MusicItemID> catalogIDs;
        for (const Track& track : tracks) {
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
        if (!libraryIDs.empty()) {
            MusicLibraryRequest<Song> request;
            request.filterMemberOf(libraryIDs);
            MusicItemCollection<Song> response = co_await request.response(api);
            for (Song& song : response.items) {
                const ItemRef ref = refOf(song.id, true);
                caches_->store(&Caches::songs, ref, std::move(song));
            }
        }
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
        std::vector<std::pair<Track, Song>> result;
        for (const Track& track : tracks) {
            if (std::optional<Song> song = caches_->find(&Caches::songs, track.ref())) {
                result.emplace_back(track, std::move(*song));
            }
        }
        co_return result;
    };
    co_return co_await onWorker(body);
}

QCoro::Task<std::optional<Song>> MusicService::song(Track track)
{
    auto body = [this, track] { return resolve(track); };
    co_return co_await onWorker(body);
}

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

QCoro::Task<std::optional<Album>> MusicService::album(const ItemRef& ref)
{
    if (std::optional<Album> cached = caches_->find(&Caches::albums, ref)) {
        co_return cached;
    }
    co_return co_await lookup<Album>(ref);
}

QCoro::Task<std::optional<Artist>> MusicService::artist(const ItemRef& ref)
{
    if (std::optional<Artist> cached = caches_->find(&Caches::artists, ref)) {
        co_return cached;
    }
    co_return co_await lookup<Artist>(ref);
}

QCoro::Task<std::optional<Playlist>> MusicService::playlist(const ItemRef& ref)
{
    if (std::optional<Playlist> cached = caches_->find(&Caches::playlists, ref)) {
        co_return cached;
    }
    co_return co_await lookup<Playlist>(ref);
}

QCoro::Task<std::optional<QueueSource>> MusicService::queueSource(Collection collection)
{
    auto body = [this, collection]() -> QCoro::Task<std::optional<QueueSource>> {
        switch (collection.kind()) {
        case ItemKind::album:
            if (std::optional<Album> found = co_await album(collection.ref())) {
                co_return QueueSource(std::move(*found));
            }
            break;
        case ItemKind::playlist:
            if (std::optional<Playlist> found = co_await playlist(collection.ref())) {
                co_return QueueSource(std::move(*found));
            }
            break;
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
    co_return co_await onWorker(body);
}

QCoro::Task<std::optional<Collection>> MusicService::albumOf(Track track)
{
    auto body = [this, track]() -> QCoro::Task<std::optional<Collection>> {
        const std::optional<Song> song = co_await resolve(track);
        if (!song) {
            co_return std::nullopt;
        }
        std::vector<Album> albums = co_await MusicRelationships::albums(client(), *song);
        if (albums.empty()) {
            co_return std::nullopt;
        }
        Collection result = collection(albums.front(), track.ref().isLibrary());
        caches_->store(&Caches::albums, result.ref(), std::move(albums.front()));
        co_return result;
    };
    co_return co_await onWorker(body);
}

QCoro::Task<std::optional<Collection>> MusicService::artistOf(Track track)
{
    auto body = [this, track]() -> QCoro::Task<std::optional<Collection>> {
        const std::optional<Song> song = co_await resolve(track);
        if (!song) {
            co_return std::nullopt;
        }
        std::vector<Artist> artists = co_await MusicRelationships::artists(client(), *song);
        if (artists.empty()) {
            co_return std::nullopt;
        }
        Collection result = collection(artists.front(), track.ref().isLibrary());
        caches_->store(&Caches::artists, result.ref(), std::move(artists.front()));
        co_return result;
    };
    co_return co_await onWorker(body);
}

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

QCoro::Task<std::vector<Track>> MusicService::tracks(Collection collection)
{
    auto body = [this, collection]() -> QCoro::Task<std::vector<Track>> {
        const bool library = collection.ref().isLibrary();
        switch (collection.kind()) {
        case ItemKind::album:
            if (const std::optional<Album> found = co_await album(collection.ref())) {
                const std::vector<MusicTrack> entries = co_await MusicRelationships::tracks(client(), *found);
                co_return cacheSongs(entries, library);
            }
            break;
        case ItemKind::playlist:
            // A playlist still being created has no tracks on the server yet.
            if (isPending(collection.ref())) {
                break;
            }
            if (const std::optional<Playlist> found = co_await playlist(collection.ref())) {
                const std::vector<MusicTrack> entries = co_await MusicRelationships::tracks(client(), *found);
                co_return cacheSongs(entries, library);
            }
            if (const LibraryID* id = collection.ref().libraryID()) {
                const LibraryID playlistID = *id;
                co_return co_await serverTracks(playlistID);
            }
            break;
        case ItemKind::artist:
            if (const std::optional<Artist> found = co_await artist(collection.ref())) {
                std::vector<MusicTrack> entries;
                std::vector<Song> songs = co_await MusicRelationships::topSongs(client(), *found);
                for (Song& song : songs) {
                    entries.emplace_back(std::move(song));
                }
                co_return cacheSongs(entries, false);
            }
            break;
        case ItemKind::song:
        case ItemKind::station:
            break;
        }
        co_return std::vector<Track>{};
    };
    co_return co_await onWorker(body);
}

QCoro::Task<MusicService::CatalogResults> MusicService::searchCatalog(std::string term)
{
    auto body = [this, term]() -> QCoro::Task<CatalogResults> {
        const MusicCatalogSearchRequest request{QString::fromStdString(term), 10};
        const MusicCatalogSearchRequest::Response response = co_await request.response(client());
        CatalogResults results;
        for (const Song& song : response.songs) {
            results.songs.push_back(track(song, false));
            caches_->store(&Caches::songs, results.songs.back().ref(), song);
        }
        for (const Album& album : response.albums) {
            results.collections.push_back(collection(album, false));
            caches_->store(&Caches::albums, results.collections.back().ref(), album);
        }
        for (std::size_t index = 0; index < std::min<std::size_t>(response.artists.size(), 5); ++index) {
            results.collections.push_back(collection(response.artists[index], false));
            caches_->store(&Caches::artists, results.collections.back().ref(), response.artists[index]);
        }
        for (std::size_t index = 0; index < std::min<std::size_t>(response.playlists.size(), 5); ++index) {
            results.collections.push_back(collection(response.playlists[index], false));
            caches_->store(&Caches::playlists, results.collections.back().ref(), response.playlists[index]);
        }
        co_return results;
    };
    co_return co_await onWorker(body);
}

QCoro::Task<MusicService::Suggestions> MusicService::searchSuggestions(std::string term)
{
    auto body = [this, term]() -> QCoro::Task<Suggestions> {
        const MusicCatalogSearchSuggestionsRequest request{QString::fromStdString(term), 5};
        const MusicCatalogSearchSuggestionsRequest::Response response = co_await request.response(client());
        Suggestions results;
        for (const MusicItem& item : response.topResults) {
            if (const auto* song = std::get_if<Song>(&item)) {
                results.songs.push_back(track(*song, false));
                caches_->store(&Caches::songs, results.songs.back().ref(), *song);
            } else if (const auto* album = std::get_if<Album>(&item)) {
                results.collections.push_back(collection(*album, false));
                caches_->store(&Caches::albums, results.collections.back().ref(), *album);
            } else if (const auto* artist = std::get_if<Artist>(&item)) {
                results.collections.push_back(collection(*artist, false));
                caches_->store(&Caches::artists, results.collections.back().ref(), *artist);
            } else if (const auto* playlist = std::get_if<Playlist>(&item)) {
                results.collections.push_back(collection(*playlist, false));
                caches_->store(&Caches::playlists, results.collections.back().ref(), *playlist);
            }
        }
        for (const MusicCatalogSearchSuggestionsRequest::Suggestion& suggestion : response.suggestions) {
            results.terms.push_back(text(suggestion.searchTerm));
        }
        co_return results;
    };
    co_return co_await onWorker(body);
}

} // namespace qf
