/*
 * Runs a catalog search through CatalogSearchQuery and splits the reply's "results" object into
 * songs, albums, artists and playlists, each decoded with decodeAll. resultsOf pulls one group's
 * "data" list. A group that is missing or null counts as empty, and any other wrong shape throws a
 * malformed error. If the reply has no "results" at all, all four lists come back empty.
 */
#include "platform/musickit/MusicCatalogSearchRequest.h"

#include "platform/musickit/CatalogSearchQuery.h"
#include "platform/musickit/MusicItemTraits.h"
#include "platform/musickit/MusicKitError.h"

#include <algorithm>

namespace qf {

namespace {

QJsonArray resultsOf(const QJsonObject& results, QLatin1String type)
{
    const QJsonValue group = results.value(type);
    if (group.isUndefined() || group.isNull()) {
        return {};
    }
    const QJsonValue data = group.toObject().value(QLatin1String("data"));
    // A group that is not an object, or whose "data" is present but not a list, is malformed. A
    // group object without "data" gives an empty list.
    if (!group.isObject() || (!data.isUndefined() && !data.isArray())) {
        throw MusicKitError::malformed(QStringLiteral("the %1 of a search are not a list").arg(type));
    }
    return data.toArray();
}

} // namespace

QCoro::Task<MusicCatalogSearchRequest::Response> MusicCatalogSearchRequest::response(MusicAPIClient& client) const
{
    // The limit is clamped to the 1 to 25 the API allows, so 0 is sent as 1 and 40 as 25.
    const CatalogSearchQuery query{QString(), term, std::clamp(limit, 1, 25), QString()};
    const QJsonObject object = co_await query.send(client);
    const QJsonValue results = object.value(QLatin1String("results"));
    if (!results.isUndefined() && !results.isObject()) {
        throw MusicKitError::malformed(QStringLiteral("the search results are not an object"));
    }
    const QJsonObject groups = results.toObject();
    // Each type is read on its own, so a malformed item in any group fails the whole search.
    co_return Response{decodeAll<Song>(resultsOf(groups, QLatin1String("songs"))),
                       decodeAll<Album>(resultsOf(groups, QLatin1String("albums"))),
                       decodeAll<Artist>(resultsOf(groups, QLatin1String("artists"))),
                       decodeAll<Playlist>(resultsOf(groups, QLatin1String("playlists")))};
}

} // namespace qf
