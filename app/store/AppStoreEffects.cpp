// The store's effects, one function each: most start a task that ends in an action.
#include "app/store/AppStore.h"

#include "core/Reducer.h"

#include <QPointer>

#include <exception>
#include <optional>
#include <string>
#include <variant>

namespace qf {
namespace {

std::string describe(const std::exception& error)
{
    return error.what();
}

// A write's failure as the text the user sees; none when it succeeded.
QCoro::Task<std::optional<std::string>> failureOf(QCoro::Task<> write)
{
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
            self->send(Action::HomeLoaded{std::move(*update).applied(self->state_.home)});
        } else {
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
    authorizationChanged(authStatusOrDenied(service_->currentAuthorization()));
}

} // namespace qf
