#pragma once

#include "platform/musickit/MusicItemCollection.h"

#include <optional>
#include <vector>

namespace qf {

// A request for the user's library songs, albums, artists or playlists: all of them page by page,
// or only those with the given ids.
template <typename Item> struct MusicLibraryRequest {
    // Items of the first batch; unset reads one page.
    std::optional<int> limit;
    // Set by a filter: only these ids, in one answer without further batches.
    std::optional<std::vector<MusicItemID>> ids;

    void filterEqualTo(MusicItemID id) { ids = std::vector<MusicItemID>{std::move(id)}; }
    void filterMemberOf(std::vector<MusicItemID> members) { ids = std::move(members); }

    QCoro::Task<MusicItemCollection<Item>> response(MusicAPIClient& client) const
    {
        const QString path = QLatin1String("/v1/me/library/") + MusicItemTraits<Item>::path;
        if (ids) {
            const std::vector<MusicItemID> members = *ids;
            MusicItemCollection<Item> result;
            const QJsonArray data = co_await client.getByIDs(path, members);
            result.items = decodeAll<Item>(data);
            co_return result;
        }
        const int count = limit.value_or(MusicAPIClient::pageSize);
        const QUrl first = client.url(path);
        const std::shared_ptr<MusicPageTrail> trail = std::make_shared<MusicPageTrail>();
        co_return co_await MusicItemCollection<Item>::fetch(client, first, count, trail);
    }
};

} // namespace qf
