/*
 * Implements the store's service interface on top of the platform. Authorization calls go to
 * MusicAuthorization's static functions, and every music call is forwarded to the MusicService
 * held in service_. Each coroutine copies service_ into a local before awaiting, so the service
 * stays alive until the call ends. Results come back unchanged, apart from authorization statuses,
 * which are mapped to AuthStatus, and the search results, which are repacked into this interface's
 * structs.
 */
#include "app/store/MusicServiceAdapter.h"

#include "platform/musickit/MusicAuthorization.h"

namespace qf {
namespace {

// Maps the platform status onto AuthStatus. Denied, and any value outside the three named cases,
// falls through to denied, so unknown is never returned.
AuthStatus mapped(MusicAuthorization::Status status)
{
    switch (status) {
    case MusicAuthorization::Status::notDetermined:
        return AuthStatus::notDetermined;
    case MusicAuthorization::Status::restricted:
        return AuthStatus::restricted;
    case MusicAuthorization::Status::authorized:
        return AuthStatus::authorized;
    case MusicAuthorization::Status::denied:
        break;
    }
    return AuthStatus::denied;
}

} // namespace

AuthStatus MusicServiceAdapter::currentAuthorization()
{
    return mapped(MusicAuthorization::currentStatus());
}

QCoro::Task<AuthStatus> MusicServiceAdapter::requestAuthorization(SignInChanged signInChanged)
{
    // Adapts the progress to the store's callback: the page URL is passed as text, and an empty
    // notice becomes none. An empty signInChanged is never called.
    std::function<void(const MusicAuthorization::SignInProgress&)> started =
        [signInChanged = std::move(signInChanged)](const MusicAuthorization::SignInProgress& progress) {
            if (signInChanged) {
                signInChanged(progress.pageUrl.toString().toStdString(),
                              progress.notice.isEmpty() ? std::nullopt : std::optional(progress.notice.toStdString()));
            }
        };
    // Named before it is awaited: GCC 12 destroys temporaries inside a co_await expression twice.
    QCoro::Task<MusicAuthorization::Status> request = MusicAuthorization::request(std::move(started));
    const MusicAuthorization::Status status = co_await std::move(request);
    // The status is mapped only after the whole request has ended, including any browser sign-in.
    co_return mapped(status);
}

void MusicServiceAdapter::cancelAuthorization()
{
    MusicAuthorization::cancel();
}

void MusicServiceAdapter::disconnect()
{
    MusicAuthorization::disconnect();
}

void MusicServiceAdapter::observeAuthorization(std::function<void()> changed)
{
    MusicAuthorization::observeWithdrawal(std::move(changed));
}

std::optional<std::string> MusicServiceAdapter::authorizationRefusal()
{
    const QString notice = MusicAuthorization::refusalNotice();
    // An empty notice means there was no refusal.
    return notice.isEmpty() ? std::nullopt : std::optional(notice.toStdString());
}

QCoro::Task<Library> MusicServiceAdapter::loadLibrary()
{
    // A local copy of the pointer, so the MusicService outlives the await even if service_ is
    // reset or the adapter is destroyed meanwhile.
    std::shared_ptr<MusicService> service = service_;
    Library library = co_await service->loadLibrary();
    co_return library;
}

void MusicServiceAdapter::setKnownSongs(KnownSongs::Songs songs)
{
    service_->setKnownSongs(std::move(songs));
}

QCoro::Task<std::optional<std::string>> MusicServiceAdapter::accountKey(std::optional<Library> library)
{
    std::shared_ptr<MusicService> service = service_;
    std::optional<std::string> key = co_await service->accountKey(std::move(library));
    co_return key;
}

QCoro::Task<HomeUpdate> MusicServiceAdapter::loadHome()
{
    std::shared_ptr<MusicService> service = service_;
    HomeUpdate update = co_await service->loadHome();
    co_return update;
}

QCoro::Task<std::vector<Track>> MusicServiceAdapter::tracks(Collection collection)
{
    std::shared_ptr<MusicService> service = service_;
    std::vector<Track> found = co_await service->tracks(std::move(collection));
    co_return found;
}

QCoro::Task<AppStoreService::CatalogResults> MusicServiceAdapter::searchCatalog(std::string query)
{
    std::shared_ptr<MusicService> service = service_;
    MusicService::CatalogResults results = co_await service->searchCatalog(std::move(query));
    // Moves the fields of MusicService's result into the struct this interface returns.
    co_return CatalogResults{std::move(results.songs), std::move(results.collections)};
}

QCoro::Task<AppStoreService::Suggestions> MusicServiceAdapter::searchSuggestions(std::string query)
{
    std::shared_ptr<MusicService> service = service_;
    MusicService::Suggestions suggestions = co_await service->searchSuggestions(std::move(query));
    // As with the catalog results, the three lists are moved over in the same order.
    co_return Suggestions{std::move(suggestions.terms), std::move(suggestions.songs),
                          std::move(suggestions.collections)};
}

QCoro::Task<std::optional<Collection>> MusicServiceAdapter::createPlaylist(std::string name, std::vector<Track> tracks)
{
    std::shared_ptr<MusicService> service = service_;
    std::optional<Collection> playlist = co_await service->createPlaylist(std::move(name), std::move(tracks));
    co_return playlist;
}

QCoro::Task<> MusicServiceAdapter::add(std::vector<Track> tracks, Collection playlist)
{
    std::shared_ptr<MusicService> service = service_;
    co_await service->add(std::move(tracks), std::move(playlist));
}

QCoro::Task<> MusicServiceAdapter::setLoved(bool loved, Track track)
{
    std::shared_ptr<MusicService> service = service_;
    co_await service->setLoved(loved, std::move(track));
}

QCoro::Task<bool> MusicServiceAdapter::isLoved(Track track)
{
    std::shared_ptr<MusicService> service = service_;
    const bool loved = co_await service->isLoved(std::move(track));
    co_return loved;
}

QCoro::Task<std::optional<Collection>> MusicServiceAdapter::album(Track track)
{
    std::shared_ptr<MusicService> service = service_;
    // Forwards to albumOf. Getting none means no album was found for the track.
    std::optional<Collection> found = co_await service->albumOf(std::move(track));
    co_return found;
}

QCoro::Task<std::optional<Collection>> MusicServiceAdapter::artist(Track track)
{
    std::shared_ptr<MusicService> service = service_;
    // Forwards to artistOf. Getting none means no artist was found for the track.
    std::optional<Collection> found = co_await service->artistOf(std::move(track));
    co_return found;
}

} // namespace qf
