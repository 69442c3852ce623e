/*
 * Wraps a shared MusicService behind the AppStoreService interface, so the store reaches
 * authorization, library, home, search, playlist and love calls through one object.
 * indexedSongCount is the one call forwarded inline here, straight to the service.
 */
#pragma once

#include "app/data/MusicService.h"
#include "app/store/AppStoreService.h"

#include <memory>

namespace qf {

// The store's view of the music service and the authorization.
class MusicServiceAdapter : public AppStoreService {
public:
    // Takes shared ownership of the service, which stays alive at least as long as the adapter and
    // stays reachable through service().
    explicit MusicServiceAdapter(std::shared_ptr<MusicService> service) : service_(std::move(service)) {}

    // Returns a reference to the held pointer, not a copy, so a caller that wants to share
    // ownership must copy it.
    const std::shared_ptr<MusicService>& service() const { return service_; }

    AuthStatus currentAuthorization() override;
    QCoro::Task<AuthStatus> requestAuthorization(SignInChanged signInChanged) override;
    void cancelAuthorization() override;
    void disconnect() override;
    void observeAuthorization(std::function<void()> changed) override;
    std::optional<std::string> authorizationRefusal() override;
    QCoro::Task<Library> loadLibrary() override;
    void setKnownSongs(KnownSongs::Songs songs) override;
    QCoro::Task<std::optional<std::string>> accountKey(std::optional<Library> library) override;
    QCoro::Task<HomeUpdate> loadHome() override;
    QCoro::Task<std::vector<Track>> tracks(Collection collection) override;
    QCoro::Task<CatalogResults> searchCatalog(std::string query) override;
    QCoro::Task<Suggestions> searchSuggestions(std::string query) override;
    QCoro::Task<std::optional<Collection>> createPlaylist(std::string name, std::vector<Track> tracks) override;
    QCoro::Task<> add(std::vector<Track> tracks, Collection playlist) override;
    QCoro::Task<> setLoved(bool loved, Track track) override;
    QCoro::Task<bool> isLoved(Track track) override;
    QCoro::Task<std::optional<Collection>> album(Track track) override;
    QCoro::Task<std::optional<Collection>> artist(Track track) override;
    // Const and synchronous, unlike the loads: a plain read through to the service.
    std::int64_t indexedSongCount() const override { return service_->indexedSongCount(); }

private:
    // Set only by the constructor; service() gives out a const reference, so nothing here
    // reassigns it.
    std::shared_ptr<MusicService> service_;
};

} // namespace qf
