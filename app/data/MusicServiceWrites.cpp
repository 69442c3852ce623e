// The writes to the user's library: love and its reading back, new playlists and tracks added to them.
#include "app/data/MusicService.h"

#include "app/data/MusicServiceParts.h"

#include "platform/musickit/MusicDataRequest.h"
#include "platform/musickit/MusicKitError.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <exception>

namespace qf {

using namespace serviceParts;

// Builds the rating path for a track. A catalog ref gives "v1/me/ratings/songs/" and a library ref
// gives "v1/me/ratings/library-songs/", followed by the id as pathSegment returns it. The result
// is nullopt when the ref has neither id or pathSegment rejects it. isLoved and setLoved both
// depend on this.
std::optional<std::string> MusicService::ratingPath(const Track& track)
{
    // kind is chosen before it is known whether the ref is a library ref. When it is neither, raw
    // stays null and kind is never used.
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

// Turns tracks into the JSON body for a playlist write. Catalog ids go in as "songs" and library
// ids as "library-songs". A track with neither id is left out, so the array can be shorter than
// the input, or empty.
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

// Carries out every library write. It joins apiBaseURL_, '/' and path into a strict-mode URL and
// sends method with an optional compact JSON body. It throws ServiceError on a bad URL, a redirect
// or any status outside 200–299, and returns the response body otherwise.
QCoro::Task<QByteArray> MusicService::send(const QString& path, const QByteArray& method,
                                           const std::optional<QJsonObject>& body)
{
    MusicAPIClient& api = client();
    // With no apiBaseURL_ the URL is a default QUrl, which is invalid, so the request fails as
    // BadURL before anything is sent. The same holds for a URL the client does not place under its
    // root.
    const QUrl url = apiBaseURL_ ? QUrl(apiBaseURL_->toString() + QLatin1Char('/') + path, QUrl::StrictMode) : QUrl();
    if (!url.isValid() || !api.isUnderRoot(url)) {
        throw ServiceError(ServiceError::BadURL{});
    }
    MusicDataRequest request{QNetworkRequest(url), method, {}};
    // 60000 ms, which is one minute.
    request.urlRequest.setTransferTimeout(60000);
    if (body) {
        // The content type is set only when a body is sent. DELETE requests from setLoved carry
        // neither.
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
        // Every other MusicKitError, and any other exception, reaches the caller unchanged.
        throw;
    }
    // For example, 204 passes, while 404 becomes Http{404}.
    if (response.statusCode < 200 || response.statusCode > 299) {
        throw ServiceError(ServiceError::Http{response.statusCode});
    }
    co_return response.data;
}

// Answers false on any failure instead of throwing: when the track has no rating path, when there
// is no base URL, or when the request throws any std::exception.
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
        // A missing data array or attributes, or a value other than 1, all come out as false
        // through member and integer.
        co_return integer(value) == 1;
    };
    const bool loved = co_await onWorker(body);
    co_return loved;
}

// A love sends PUT with a rating whose value is 1, and an unlove sends DELETE with no body.
// Failures from send propagate as ServiceError.
QCoro::Task<> MusicService::setLoved(bool loved, Track track)
{
    auto body = [this, loved, track]() -> QCoro::Task<> {
        const std::optional<std::string> path = ratingPath(track);
        if (!path) {
            // A local track has no rating to change, so it is NotEditable. Any other ref without a
            // usable path is reported as BadURL.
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

// POSTs a new library playlist. The returned Collection is built from the id in the reply together
// with the name that was sent, so the name is never read back from the server. If the reply's
// first data entry has no string id, the result is nullopt even though the playlist may have been
// made.
QCoro::Task<std::optional<Collection>> MusicService::createPlaylist(std::string name, std::vector<Track> tracks)
{
    auto body = [this, name, tracks]() -> QCoro::Task<std::optional<Collection>> {
        std::optional<QJsonObject> content =
            QJsonObject{{QString::fromLatin1("attributes"),
                         QJsonObject{{QString::fromLatin1("name"), QString::fromStdString(name)}}}};
        // relationships is added only for a non-empty list. trackData can still give an empty
        // array when no track has an id.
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
    std::optional<Collection> playlist = co_await onWorker(body);
    co_return playlist;
}

// Appends tracks to a library playlist by POSTing them to its tracks path.
QCoro::Task<> MusicService::add(std::vector<Track> tracks, Collection playlist)
{
    auto body = [this, tracks, playlist]() -> QCoro::Task<> {
        // This check comes first, so a playlist still pending reports StillBeingCreated with its
        // title rather than NotEditable.
        if (isPending(playlist.ref())) {
            throw ServiceError(ServiceError::StillBeingCreated{playlist.title()});
        }
        const LibraryID* id = playlist.ref().libraryID();
        // A catalog or local playlist has no library id, and an id that pathSegment refuses counts
        // the same. Both end as NotEditable.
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

} // namespace qf
