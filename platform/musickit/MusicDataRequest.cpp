#include "platform/musickit/MusicDataRequest.h"

namespace qf {

QCoro::Task<MusicDataResponse> MusicDataRequest::response(MusicAPIClient& client) const
{
    co_return co_await client.send(urlRequest, method, body);
}

QCoro::Task<QString> MusicDataRequest::currentCountryCode(MusicAPIClient& client)
{
    co_return co_await client.fetchStorefront();
}

} // namespace qf
