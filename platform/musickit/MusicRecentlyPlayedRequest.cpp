#include "platform/musickit/MusicRecentlyPlayedRequest.h"

#include "platform/musickit/MusicItemDecoder.h"

namespace qf {

QCoro::Task<std::vector<MusicItem>> MusicRecentlyPlayedRequest::response(MusicAPIClient& client) const
{
    const int count = limit.value_or(defaultLimit);
    const MusicPage page = co_await client.getItems(client.url(QStringLiteral("/v1/me/recent/played")), count,
                                                    std::make_shared<MusicPageTrail>(), false, pageSize);
    std::vector<MusicItem> items;
    for (const QJsonValue& value : page.data) {
        items.push_back(MusicItemDecoder::item(value));
    }
    co_return items;
}

} // namespace qf
