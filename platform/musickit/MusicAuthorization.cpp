#include "platform/musickit/MusicAuthorization.h"

#include "platform/musickit/MusicTokens.h"

#include <atomic>

namespace qf {

namespace {

std::atomic<bool> requested = false;

} // namespace

MusicAuthorization::Status MusicAuthorization::currentStatus()
{
    if (MusicTokens::current()) {
        return Status::authorized;
    }
    return requested ? Status::denied : Status::notDetermined;
}

QCoro::Task<MusicAuthorization::Status> MusicAuthorization::request()
{
    requested = true;
    co_return MusicTokens::reload() ? Status::authorized : Status::denied;
}

} // namespace qf
