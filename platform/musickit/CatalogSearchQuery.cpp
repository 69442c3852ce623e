/*
 * Builds a catalog search from the account's storefront code and the query's term, result types
 * and count, sends it to the storefront's search path followed by `path`, and returns the answer's
 * top-level object.
 */
#include "platform/musickit/CatalogSearchQuery.h"

namespace qf {

QCoro::Task<QJsonObject> CatalogSearchQuery::send(MusicAPIClient& client) const
{
    // The coroutine holds only `this` across its awaits, so the query is copied into the coroutine
    // frame and its fields stay readable after the storefront and the answer arrive.
    const CatalogSearchQuery query = *this;
    const QString code = co_await client.storefront();
    const QString storefront = MusicAPIClient::segment(MusicItemID{code});
    const QString types = QStringLiteral("songs,albums,artists,playlists");
    const QString count = QString::number(query.limit);
    // "kinds" goes between the term and the types only when set; an empty one is left out of the
    // query.
    const QUrlQuery items = query.kinds.isEmpty() ? MusicAPIClient::query({{QStringLiteral("term"), query.term},
                                                                           {QStringLiteral("types"), types},
                                                                           {QStringLiteral("limit"), count}})
                                                  : MusicAPIClient::query({{QStringLiteral("term"), query.term},
                                                                           {QStringLiteral("kinds"), query.kinds},
                                                                           {QStringLiteral("types"), types},
                                                                           {QStringLiteral("limit"), count}});
    const QUrl url =
        client.url(QLatin1String("/v1/catalog/") + storefront + QLatin1String("/search") + query.path, items);
    const std::optional<QJsonObject> object = co_await client.getObject(url);
    co_return *object;
}

} // namespace qf
