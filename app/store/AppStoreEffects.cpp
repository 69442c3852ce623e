// The store's effects, one function each: most start a task that ends in an action. The longer tasks
// follow them: the authorization with its provisional account, and the library load.
#include "app/store/AppStore.h"

#include "app/store/AppStoreParts.h"
#include "core/Reducer.h"

#include <QPointer>
#include <QScopeGuard>

#include <exception>
#include <optional>
#include <string>
#include <variant>

namespace qf {

using storeParts::describe;
using storeParts::songsOf;

namespace {

// A write's failure as the text the user sees; none when it succeeded.
QCoro::Task<std::optional<std::string>> failureOf(QCoro::Task<> write)
{
    // Turns a write that reports failure only by throwing into an optional text. Callers then send
    // one action for success and failure alike.
    try {
        co_await std::move(write);
    } catch (const std::exception& failure) {
        co_return describe(failure);
    }
    co_return std::nullopt;
}

} // namespace

void AppStore::run(Effect effect)
{
    // Calls the runEffect overload for the variant's active alternative. A new Effect alternative
    // needs a matching overload, or this does not compile.
    std::visit([this](const auto& value) { runEffect(value); }, effect.value);
}

void AppStore::runEffect(const Effect::RequestAuthorization&)
{
    requestAuthorization();
}

void AppStore::runEffect(const Effect::LoadLibrary&)
{
    launch([](QPointer<AppStore> self, TaskHandle) -> QCoro::Task<> { co_await self->loadLibrary(); });
}

void AppStore::runEffect(const Effect::LoadHome&)
{
    launch([](QPointer<AppStore> self, TaskHandle) -> QCoro::Task<> {
        // Copied into the coroutine so the service stays alive for the whole await, even if
        // service_ changes meanwhile.
        std::shared_ptr<AppStoreService> service = self->service_;
        std::optional<HomeUpdate> update;
        std::string failure;
        try {
            update = co_await service->loadHome();
        } catch (const std::exception& error) {
            // Home keeps what it shows.
            failure = describe(error);
        }
        if (!self) {
            co_return;
        }
        if (update) {
            // The update is applied to the home in state_ as it is after the await, so it lands on
            // the latest home and not on the one present at launch.
            self->send(Action::HomeLoaded{std::move(*update).applied(self->state_.home)});
        } else {
            // This branch is reached only when loadHome threw, so failure holds its description.
            self->send(Action::HomeLoadFailed{failure});
        }
    });
}

void AppStore::runEffect(const Effect::LoadCollection& effect)
{
    launch([collection = effect.collection](QPointer<AppStore> self, TaskHandle) -> QCoro::Task<> {
        std::shared_ptr<AppStoreService> service = self->service_;
        std::vector<Track> tracks;
        std::optional<std::string> failure;
        try {
            // On failure tracks ends up empty and failure is set. The action names the collection
            // by its ref in both cases.
            tracks = co_await service->tracks(collection);
        } catch (const std::exception& error) {
            tracks.clear();
            failure = describe(error);
        }
        if (self) {
            self->send(Action::CollectionLoaded{collection.ref(), std::move(tracks), std::move(failure)});
        }
    });
}

void AppStore::runEffect(const Effect::SearchCatalog& effect)
{
    searchCatalog(effect.query);
}

void AppStore::runEffect(const Effect::Engine& effect)
{
    runEngine(effect.command, effect.generation);
}

void AppStore::runEffect(const Effect::CreatePlaylist& effect)
{
    launch([name = effect.name, tracks = effect.tracks](QPointer<AppStore> self, TaskHandle) -> QCoro::Task<> {
        // The ref that Reducer::pendingPlaylistRef gives for this name. Both outcomes report
        // against it.
        const ItemRef pending = Reducer::pendingPlaylistRef(name);
        std::shared_ptr<AppStoreService> service = self->service_;
        std::optional<Collection> playlist;
        std::optional<std::string> error;
        try {
            playlist = co_await service->createPlaylist(name, tracks);
        } catch (const std::exception& failure) {
            error = describe(failure);
        }
        if (!self) {
            co_return;
        }
        // createPlaylist may return none without throwing. In that case error stays empty and
        // PlaylistWriteFinished carries no message.
        if (playlist) {
            self->send(Action::PlaylistCreated{pending, std::move(*playlist)});
        } else {
            self->send(Action::PlaylistWriteFinished{pending, error});
        }
    });
}

void AppStore::runEffect(const Effect::AddToPlaylist& effect)
{
    launch([playlist = effect.playlist, tracks = effect.tracks](QPointer<AppStore> self, TaskHandle) -> QCoro::Task<> {
        std::shared_ptr<AppStoreService> service = self->service_;
        QCoro::Task<> write = service->add(tracks, playlist);
        const std::optional<std::string> error = co_await failureOf(std::move(write));
        if (self) {
            // Reports against the playlist's ref, with the error text or none.
            self->send(Action::PlaylistWriteFinished{playlist.ref(), error});
        }
    });
}

void AppStore::runEffect(const Effect::Rate& effect)
{
    launch([track = effect.track, loved = effect.loved](QPointer<AppStore> self, TaskHandle) -> QCoro::Task<> {
        std::shared_ptr<AppStoreService> service = self->service_;
        QCoro::Task<> write = service->setLoved(loved, track);
        const std::optional<std::string> error = co_await failureOf(std::move(write));
        if (self) {
            // The action carries the requested loved value along with the track's ref and any
            // error.
            self->send(Action::LoveFinished{track.ref(), loved, error});
        }
    });
}

void AppStore::runEffect(const Effect::SaveSnapshot&)
{
    scheduleSave();
}

void AppStore::runEffect(const Effect::CancelSignIn&)
{
    service_->cancelAuthorization();
}

void AppStore::runEffect(const Effect::Disconnect&)
{
    service_->disconnect();
    // The status is read back once the token is forgotten and reported at once. That sends the
    // refusal text whenever access is not granted.
    authorizationChanged(authStatusOrDenied(service_->currentAuthorization()));
}

// Example: unknown becomes denied; authorized, restricted and notDetermined pass through
// unchanged.
AuthStatus AppStore::authStatusOrDenied(AuthStatus status)
{
    // The store never reports "unknown": that is only the state's initial value.
    return status == AuthStatus::unknown ? AuthStatus::denied : status;
}

void AppStore::requestAuthorization()
{
    launch([](QPointer<AppStore> self, TaskHandle) -> QCoro::Task<> {
        std::shared_ptr<AppStoreService> service = self->service_;
        // The service may call this during the sign-in, after the store is gone. The captured
        // QPointer is checked on every call.
        AppStoreService::SignInChanged signInChanged = [self](std::string address, std::optional<std::string> notice) {
            if (self) {
                self->send(Action::SignInStarted{std::move(address), std::move(notice)});
            }
        };
        QCoro::Task<AuthStatus> request = service->requestAuthorization(std::move(signInChanged));
        const AuthStatus answered = co_await std::move(request);
        const AuthStatus status = authStatusOrDenied(answered);
        if (!self) {
            co_return;
        }
        self->authorizationChanged(status);
        // Only an authorized answer leads to a provisional account.
        if (status == AuthStatus::authorized && self) {
            co_await self->provisionalAccount();
        }
    });
}

void AppStore::authorizationChanged(AuthStatus status)
{
    // Without access the reason goes along: the onboarding page and the screens show it.
    send(Action::AuthChanged{status,
                             status == AuthStatus::authorized ? std::nullopt : service_->authorizationRefusal()});
}

QCoro::Task<> AppStore::provisionalAccount()
{
    // An account already set is kept. The provisional key is asked for only when there is none,
    // and it is checked again after the await because a library load may have switched the account
    // meanwhile.
    if (account_) {
        co_return;
    }
    QPointer<AppStore> self(this);
    std::shared_ptr<AppStoreService> service = service_;
    // With no library the service gives the provisional key. Getting none leaves the account
    // unset.
    const std::optional<std::string> key = co_await service->accountKey(std::nullopt);
    if (self && key && !self->account_) {
        self->switchAccount(*key);
    }
}

QCoro::Task<> AppStore::loadLibrary()
{
    QPointer<AppStore> self(this);
    std::shared_ptr<AppStoreService> service = service_;
    std::optional<Library> library;
    std::string failure;
    // The load shares the songs the store holds, and those restored meanwhile, instead of copying
    // them; once it has ended they are let go, whatever became of it.
    service->setKnownSongs(songsOf(state_.library));
    // Counts loads that overlap. Example: loads A and B start, which makes 2; A ends, which makes
    // 1 and keeps the songs; B ends, which makes 0 and clears them. Each new load hands over the
    // songs held at its own start.
    ++libraryLoads_;
    // The guard runs on every exit: after a failure, after the early returns, and when the
    // coroutine is destroyed. If the store is gone, the songs are cleared without the count.
    const auto loadEnded = qScopeGuard([self, service] {
        if (!self || --self->libraryLoads_ == 0) {
            service->setKnownSongs(nullptr);
        }
    });
    try {
        library = co_await service->loadLibrary();
    } catch (const std::exception& error) {
        failure = describe(error);
    }
    if (!self) {
        co_return;
    }
    // Without a library only LibraryLoadFailed is sent. The account key is not looked up.
    if (!library) {
        self->send(Action::LibraryLoadFailed{failure});
        co_return;
    }
    // The key comes from the loaded library. The account is switched before LibraryLoaded is sent.
    const std::optional<std::string> key = co_await service->accountKey(*library);
    if (!self) {
        co_return;
    }
    if (key) {
        self->switchAccount(*key);
    }
    self->send(Action::LibraryLoaded{std::move(*library)});
    // Only a guess at what may play: it prepares no audio until the user shows what they want.
    self->stage({}, 0, false);
}

} // namespace qf
