/*
 * Reads the recently played items of the configured types and decodes each with the decoder its
 * type chooses, in server order.
 */
#include "platform/musickit/MusicRecentlyPlayedRequest.h"

#include "platform/musickit/MusicItemDecoder.h"

namespace qf {

QCoro::Task<std::vector<MusicItem>> MusicRecentlyPlayedRequest::response(MusicAPIClient& client) const
{
    // With limit unset this asks for 25, which at 10 a page means up to three pages.
    const int count = limit.value_or(defaultLimit);
    const QUrl url = client.url(QString::fromLatin1("/v1/me/recent/played"),
                                MusicAPIClient::query({{QStringLiteral("types"), QString::fromLatin1(types)}}));
    const std::shared_ptr<MusicPageTrail> trail = std::make_shared<MusicPageTrail>();
    const MusicPage page = co_await client.getItems(url, count, trail, false, pageSize);
    std::vector<MusicItem> items;
    for (const QJsonValue& value : page.data) {
        // One unreadable resource throws and drops the whole list.
        items.push_back(MusicItemDecoder::item(value));
    }
    co_return items;
}

} // namespace qf
