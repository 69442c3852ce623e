#pragma once

#include "platform/musickit/MusicItemCollection.h"

#include <iterator>
#include <optional>
#include <type_traits>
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
        MusicItemCollection<Item> collection = co_await MusicItemCollection<Item>::fetch(client, first, count, trail);
        co_return collection;
    }

    // Every library item of this kind in the library's order, each turned by keep as its page
    // arrives; the pages are read side by side where the server allows it
    // (MusicAPIClient::getAllPages). A failure of any page fails the whole read.
    template <typename Keep>
    static QCoro::Task<std::vector<std::invoke_result_t<Keep&, Item&&>>> all(MusicAPIClient& client, Keep keep)
    {
        using Kept = std::invoke_result_t<Keep&, Item&&>;
        const QUrl first = client.url(QLatin1String("/v1/me/library/") + MusicItemTraits<Item>::path);
        std::vector<std::vector<Kept>> pages;
        // Named, not temporaries inside the co_await: GCC 12 destroys such temporaries twice.
        MusicAPIClient::PageTaker take = [&pages, &keep](std::size_t index, const QJsonArray& data) {
            if (pages.size() <= index) {
                pages.resize(index + 1);
            }
            std::vector<Kept>& kept = pages[index];
            kept.reserve(static_cast<std::size_t>(data.size()));
            for (const QJsonValue& value : data) {
                kept.push_back(keep(MusicItemTraits<Item>::decode(value)));
            }
        };
        std::shared_ptr<MusicPageTrail> trail = std::make_shared<MusicPageTrail>();
        co_await client.getAllPages(first, std::move(trail), std::move(take));
        std::size_t count = 0;
        for (const std::vector<Kept>& page : pages) {
            count += page.size();
        }
        std::vector<Kept> items;
        items.reserve(count);
        for (std::vector<Kept>& page : pages) {
            std::move(page.begin(), page.end(), std::back_inserter(items));
            std::vector<Kept>().swap(page);
        }
        co_return items;
    }
};

} // namespace qf
