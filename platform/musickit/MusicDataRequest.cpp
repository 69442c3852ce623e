/*
 * Thin coroutine wrappers that pass a prepared request, or a storefront lookup, to MusicAPIClient
 * and return its answer unchanged.
 */
#include "platform/musickit/MusicDataRequest.h"

namespace qf {

QCoro::Task<MusicDataResponse> MusicDataRequest::response(MusicAPIClient& client) const
{
    MusicDataResponse answer = co_await client.send(urlRequest, method, body);
    co_return answer;
}

QCoro::Task<QString> MusicDataRequest::currentCountryCode(MusicAPIClient& client)
{
    QString country = co_await client.fetchStorefront();
    co_return country;
}

} // namespace qf
