#pragma once

#include "platform/musickit/MusicItemCollection.h"

#include <vector>

namespace qf {

// A request for catalog songs, albums, artists, playlists or stations by id in the account's
// storefront, in as few requests as the type allows. Ids the catalog does not know are left out.
template <typename Item> struct MusicCatalogResourceRequest {
    std::vector<MusicItemID> ids;

    static MusicCatalogResourceRequest equalTo(MusicItemID id) { return {{std::move(id)}}; }
    static MusicCatalogResourceRequest memberOf(std::vector<MusicItemID> ids) { return {std::move(ids)}; }

    QCoro::Task<MusicItemCollection<Item>> response(MusicAPIClient& client) const
    {
        const std::vector<MusicItemID> members = ids;
        MusicItemCollection<Item> result;
        if (members.empty()) {
            co_return result;
        }
        const QString code = co_await client.storefront();
        const QString storefront = MusicAPIClient::segment(MusicItemID{code});
        const QString path =
            QLatin1String("/v1/catalog/") + storefront + QLatin1Char('/') + MusicItemTraits<Item>::path;
        const QJsonArray data = co_await client.getByIDs(path, members, MusicItemTraits<Item>::catalogIDsPerRequest);
        result.items = decodeAll<Item>(data);
        co_return result;
    }
};

} // namespace qf
