#pragma once

#include "app/data/KnownSongs.h"
#include "core/AuthStatus.h"
#include "core/Collection.h"
#include "core/HomeUpdate.h"
#include "core/Library.h"
#include "core/Track.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qf {

// What the store asks of the music service and of the authorization. Failing operations throw an
// exception whose what() is the user-facing description.
class AppStoreService {
public:
    struct CatalogResults {
        std::vector<Track> songs;
        std::vector<Collection> collections;
    };
    struct Suggestions {
        std::vector<std::string> terms;
        std::vector<Track> songs;
        std::vector<Collection> collections;
    };

    virtual ~AppStoreService() = default;

    virtual AuthStatus currentAuthorization() = 0;
    // signInChanged gets the address of the browser sign-in's page once it runs, and hears again
    // with the sign-in's notice whenever that changes.
    using SignInChanged = std::function<void(std::string address, std::optional<std::string> notice)>;
    virtual QCoro::Task<AuthStatus> requestAuthorization(SignInChanged signInChanged) = 0;
    // Ends a browser sign-in that runs; its request answers at once.
    virtual void cancelAuthorization() = 0;
    // Forgets the stored music-user token; the developer token stays.
    virtual void disconnect() = 0;
    // Called on the main thread when the authorization changed by itself (Apple Music no longer
    // accepts the sign-in).
    virtual void observeAuthorization(std::function<void()> changed) = 0;
    // Why the last authorization found no access (no developer token, a refused tokens file, how
    // the sign-in ended); none otherwise.
    virtual std::optional<std::string> authorizationRefusal() = 0;
    virtual QCoro::Task<Library> loadLibrary() = 0;
    // Songs a library load may hand back in place of equal ones it decodes, so that a load shares
    // the tracks the store holds instead of copying them; none lets them go.
    virtual void setKnownSongs(KnownSongs::Songs songs) = 0;
    // Never fails; without a library the provisional key; none when the storefront is unknown.
    virtual QCoro::Task<std::optional<std::string>> accountKey(std::optional<Library> library) = 0;
    // A half whose request failed is absent; fails when both failed.
    virtual QCoro::Task<HomeUpdate> loadHome() = 0;
    virtual QCoro::Task<std::vector<Track>> tracks(Collection collection) = 0;
    virtual QCoro::Task<CatalogResults> searchCatalog(std::string query) = 0;
    virtual QCoro::Task<Suggestions> searchSuggestions(std::string query) = 0;
    virtual QCoro::Task<std::optional<Collection>> createPlaylist(std::string name, std::vector<Track> tracks) = 0;
    virtual QCoro::Task<> add(std::vector<Track> tracks, Collection playlist) = 0;
    virtual QCoro::Task<> setLoved(bool loved, Track track) = 0;
    // Never fails: false on any failure.
    virtual QCoro::Task<bool> isLoved(Track track) = 0;
    virtual QCoro::Task<std::optional<Collection>> album(Track track) = 0;
    virtual QCoro::Task<std::optional<Collection>> artist(Track track) = 0;
    // Library songs the last library load found; 0 until the first load ends.
    virtual std::int64_t indexedSongCount() const = 0;
};

} // namespace qf
