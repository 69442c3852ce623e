#pragma once

#include "platform/musickit/MusicAPIClient.h"
#include "platform/musickit/MusicItemTraits.h"

#include <memory>
#include <optional>
#include <vector>

namespace qf {

// One batch of a paged list. The batches of one list share the pages they visited, so a link
// back to an earlier page ends the list with an error instead of a loop.
template <typename Item> struct MusicItemCollection {
    std::vector<Item> items;
    std::optional<QUrl> nextPage;
    std::shared_ptr<MusicPageTrail> trail = std::make_shared<MusicPageTrail>();

    bool hasNextBatch() const { return nextPage.has_value(); }

    // The next limit items (pages of at most MusicAPIClient::pageSize), or none at the end.
    QCoro::Task<std::optional<MusicItemCollection>> nextBatch(MusicAPIClient& client, int limit) const
    {
        if (!nextPage || limit <= 0) {
            co_return std::nullopt;
        }
        MusicItemCollection batch = co_await fetch(client, *nextPage, limit, trail);
        co_return batch;
    }

    static QCoro::Task<MusicItemCollection> fetch(MusicAPIClient& client, QUrl first, int limit,
                                                  std::shared_ptr<MusicPageTrail> trail, bool notFoundIsEmpty = false)
    {
        MusicPage page = co_await client.getItems(first, limit, trail, notFoundIsEmpty);
        co_return MusicItemCollection{decodeAll<Item>(page.data), page.next, trail};
    }
};

} // namespace qf
