#include "app/store/AppStore.h"

#include "app/engine/EngineRouter.h"
#include "app/engine/Equalizer.h"
#include "app/store/RunLoopPass.h"
#include "core/Reducer.h"
#include "core/Snapshot.h"
#include "platform/audio/AudioBackendLoader.h"
#include "platform/audio/OutputDevices.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace qf {
namespace {

using namespace std::chrono_literals;

constexpr auto lastAccountKey = "lastAccount";

std::string describe(const std::exception& error)
{
    return error.what();
}

// The songs of `library`, shared with a library load instead of copied (see KnownSongs).
KnownSongs::Songs songsOf(const Shared<Library>& library)
{
    std::shared_ptr<const Library> held = library.shared();
    return {held, &held->songs};
}

} // namespace

AppStore::AppStore(Dependencies dependencies, QObject* parent)
    : QObject(parent), service_(std::move(dependencies.service)), makeEngine_(std::move(dependencies.makeEngine)),
      clock_(std::move(dependencies.clock)),
      sleep_(dependencies.sleep
                 ? std::move(dependencies.sleep)
                 : [](const TaskHandle& handle, std::chrono::milliseconds duration) { return handle.sleep(duration); }),
      snapshotFolder_(dependencies.snapshotFolder.empty() ? defaultSnapshotFolder()
                                                          : std::move(dependencies.snapshotFolder)),
      random_(dependencies.randomSeed),
      writer_(snapshotFolder_, {}, [self = QPointer<AppStore>(this)](const std::string& reason) {
          QMetaObject::invokeMethod(
              QCoreApplication::instance(),
              [self, reason] {
                  if (self) {
                      self->saveFailed(reason);
                  }
              },
              Qt::QueuedConnection);
      })
{
    nowPlaying_ =
        std::make_unique<NowPlayingPublisher>(*dependencies.nowPlayingCenter, std::move(dependencies.artwork), clock_);
}

AppStore::~AppStore() = default;

// MARK: send and effects

void AppStore::send(Action action)
{
    const PlaybackState before = state_.playback;
    const bool restoresSongs = state_.restoringSongs && std::holds_alternative<Action::LibraryRestored>(action.value);
    emit received(action);
    std::vector<Effect> effects = Reducer::reduce(state_, std::move(action), now(), random_);
    emit changed();
    // A library load under way shares the restored songs it meets again instead of copying them.
    if (restoresSongs && libraryLoads_ > 0) {
        service_->setKnownSongs(songsOf(state_.library));
    }

    if (state_.playback != before) {
        const std::optional<Track>& current = state_.playback.current;
        if (current && !current->ref().isLocal() && (!before.current || before.current->ref() != current->ref())) {
            launch([track = *current](QPointer<AppStore> self, TaskHandle) -> QCoro::Task<> {
                std::shared_ptr<AppStoreService> service = self->service_;
                const bool loved = co_await service->isLoved(track);
                if (self) {
                    self->send(Action::LovedLoaded{track.ref(), loved});
                }
            });
        }
        nowPlaying_->update(state_.playback);
        // Observers may be appended while they run; index rather than iterate.
        for (std::size_t i = 0; i < playbackObservers.size(); ++i) {
            playbackObservers[i](state_.playback);
        }
    }
    for (Effect& effect : effects) {
        run(std::move(effect));
    }
}

TaskHandle AppStore::launch(std::function<QCoro::Task<>(QPointer<AppStore>, TaskHandle)> body)
{
    QPointer<AppStore> self(this);
    return TaskHandle::launch([self, body = std::move(body)](TaskHandle handle) -> QCoro::Task<> {
        if (self) {
            co_await body(self, std::move(handle));
        }
    });
}

void AppStore::searchCatalog(std::string query)
{
    if (searchTask_) {
        searchTask_->cancel();
    }
    searchTask_ = launch([query = std::move(query)](QPointer<AppStore> self, TaskHandle handle) -> QCoro::Task<> {
        co_await self->sleep_(handle, 50ms);
        if (handle.isCancelled() || !self) {
            co_return;
        }
        self->launch(
            [query](QPointer<AppStore> store, TaskHandle) -> QCoro::Task<> { co_await store->suggest(query); });
        std::shared_ptr<AppStoreService> service = self->service_;
        AppStoreService::CatalogResults results;
        std::optional<std::string> failure;
        try {
            results = co_await service->searchCatalog(query);
        } catch (const std::exception& error) {
            results = {};
            failure = describe(error);
        }
        if (handle.isCancelled() || !self) {
            co_return;
        }
        self->send(Action::CatalogResults{query, std::move(results.songs), std::move(results.collections),
                                          std::move(failure)});
    });
}

QCoro::Task<> AppStore::suggest(std::string query)
{
    QPointer<AppStore> self(this);
    std::shared_ptr<AppStoreService> service = service_;
    std::optional<AppStoreService::Suggestions> suggestions;
    try {
        suggestions = co_await service->searchSuggestions(query);
    } catch (const std::exception&) {
        co_return;
    }
    if (self) {
        self->send(Action::CatalogSuggestions{query, std::move(suggestions->terms), std::move(suggestions->songs),
                                              std::move(suggestions->collections)});
    }
}

AuthStatus AppStore::authStatusOrDenied(AuthStatus status)
{
    // The store never reports "unknown": that is only the state's initial value.
    return status == AuthStatus::unknown ? AuthStatus::denied : status;
}

void AppStore::requestAuthorization()
{
    launch([](QPointer<AppStore> self, TaskHandle) -> QCoro::Task<> {
        std::shared_ptr<AppStoreService> service = self->service_;
        AppStoreService::SignInChanged signInChanged = [self](std::string address, std::optional<std::string> notice) {
            if (self) {
                self->send(Action::SignInStarted{std::move(address), std::move(notice)});
            }
        };
        QCoro::Task<AuthStatus> request = service->requestAuthorization(std::move(signInChanged));
        const AuthStatus status = authStatusOrDenied(co_await std::move(request));
        if (!self) {
            co_return;
        }
        self->authorizationChanged(status);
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

void AppStore::networkReturned()
{
    send(Action::Retry{});
}

void AppStore::becameActive()
{
    const bool failed = state_.libraryLoad.failure || state_.homeLoad.failure;
    if (!failed || (lastActivationRetry_ && now() - *lastActivationRetry_ < activationRetryInterval)) {
        return;
    }
    lastActivationRetry_ = now();
    send(Action::Retry{});
}

QCoro::Task<> AppStore::provisionalAccount()
{
    if (account_) {
        co_return;
    }
    QPointer<AppStore> self(this);
    std::shared_ptr<AppStoreService> service = service_;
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
    ++libraryLoads_;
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
    if (!library) {
        self->send(Action::LibraryLoadFailed{failure});
        co_return;
    }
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

// MARK: engine command chain

AppStoreEngine& AppStore::engine()
{
    if (!engine_) {
        engine_ = makeEngine_();
    }
    return *engine_;
}

void AppStore::runEngine(EngineCommand command, std::int64_t generation)
{
    // What these commands play needs the audio module: it loads while the command waits for its
    // turn and for the service.
    if (std::holds_alternative<EngineCommand::Load>(command.value) ||
        std::holds_alternative<EngineCommand::LoadCollection>(command.value) ||
        std::holds_alternative<EngineCommand::Resume>(command.value)) {
        AudioBackendLoader::loadInBackground();
    }
    const std::optional<TaskHandle> previous = engineTail_;
    engineTail_ = launch(
        [previous, command = std::move(command), generation](QPointer<AppStore> self, TaskHandle) -> QCoro::Task<> {
            if (previous) {
                co_await previous->finished();
            }
            co_await RunLoopPass::end();
            if (!self) {
                co_return;
            }
            std::optional<EngineReport> report;
            std::string failure;
            try {
                report = co_await self->perform(command);
            } catch (const std::exception& error) {
                failure = describe(error);
            }
            if (!self) {
                co_return;
            }
            self->lastCompletedGeneration_ = generation;
            if (report) {
                self->send(Action::EngineReport{std::move(*report), generation});
            } else {
                self->send(Action::EngineFailed{failure, generation});
            }
        });
}

QCoro::Task<EngineReport> AppStore::perform(EngineCommand command)
{
    const PlaybackState playback = state_.playback;
    AppStoreEngine& router = engine();
    const bool loads = std::holds_alternative<EngineCommand::Load>(command.value) ||
                       std::holds_alternative<EngineCommand::LoadCollection>(command.value) ||
                       std::holds_alternative<EngineCommand::Resume>(command.value);
    if (loads && !router.hasActiveEngine() && playback.repeatMode != RepeatMode::off) {
        // A repeat mode restored at launch reaches the engines before their first track.
        EngineCommand repeat = EngineCommand::SetRepeat{playback.repeatMode};
        co_await router.perform(std::move(repeat));
    }
    if (std::holds_alternative<EngineCommand::Resume>(command.value) && !router.report().current && playback.current) {
        // After a restored launch no engine holds the track yet: load the restored queue and go
        // to where the user left off.
        std::vector<Track> upNext;
        upNext.reserve(playback.upNext.size());
        for (const QueueEntry& entry : playback.upNext) {
            upNext.push_back(entry.track);
        }
        // Commands are named before they are awaited: GCC 12 destroys temporaries inside a
        // co_await expression twice.
        EngineCommand load = EngineCommand::Load{*playback.current, std::move(upNext), true};
        EngineReport report = co_await router.perform(std::move(load));
        if (playback.position.anchor > 1.0) {
            EngineCommand seek = EngineCommand::Seek{playback.position.anchor};
            report = co_await router.perform(std::move(seek));
        }
        co_return report;
    }
    co_return co_await router.perform(std::move(command));
}

void AppStore::startAfterRestore()
{
    const QString stored = QSettings().value(lastAccountKey).toString();
    if (!stored.isEmpty() && isValidAccountKey(stored.toStdString())) {
        account_ = stored.toStdString();
        writer_.setAccount(account_);
    }
    QPointer<AppStore> self(this);
    nowPlaying_->start({[self] { return self && self->state_.playback.isPlaying(); },
                        [self](Action action) {
                            if (self) {
                                self->send(std::move(action));
                            }
                        }});
    Equalizer::shared().engine = engine().localEngine();
    Equalizer::shared().apply();
    engine().onSpontaneousChange = [self](const EngineReport& report) {
        if (self) {
            self->send(Action::EngineReport{report, self->lastCompletedGeneration_});
        }
    };
    // Told from inside the output's opening, so the notice follows once that is done.
    OutputDevices::onSilentOutput([self] {
        if (!self) {
            return;
        }
        QTimer::singleShot(0, self, [self] {
            if (self && !std::exchange(self->silenceNoticed_, true)) {
                self->send(Action::ShowNotice{"No sound output was found; Quillfern is playing silently"});
            }
        });
    });
    // A track that cannot be heard is named in a notice; where the engine went follows as a report.
    engine().onFailure = [self](const PlaybackEngine::Failure& failure) {
        if (self) {
            self->send(Action::ShowNotice{failure.message});
        }
    };
    service_->observeAuthorization([self] {
        if (self) {
            self->authorizationChanged(authStatusOrDenied(self->service_->currentAuthorization()));
        }
    });
    const AuthStatus status = authStatusOrDenied(service_->currentAuthorization());
    authorizationChanged(status);
    if (status == AuthStatus::authorized) {
        launch([](QPointer<AppStore> store, TaskHandle) -> QCoro::Task<> { co_await store->provisionalAccount(); });
    }
}

// MARK: snapshots and accounts

bool AppStore::isValidAccountKey(std::string_view key)
{
    // The key becomes part of a file name: letters, digits and "-" only.
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

std::filesystem::path AppStore::defaultSnapshotFolder()
{
    return std::filesystem::path(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).toStdString()) /
           "com.tolvane.quillfern";
}

std::optional<std::filesystem::path> AppStore::snapshotURL(std::string_view account,
                                                           const std::filesystem::path& folder)
{
    if (!isValidAccountKey(account)) {
        return std::nullopt;
    }
    return (folder.empty() ? defaultSnapshotFolder() : folder) / ("snapshot-" + std::string(account) + ".plist");
}

void AppStore::scheduleSave()
{
    if (!account_) {
        return;
    }
    const std::string key = *account_;
    if (saveTask_) {
        saveTask_->cancel();
    }
    saveTask_ = launch([key](QPointer<AppStore> self, TaskHandle handle) -> QCoro::Task<> {
        co_await self->sleep_(handle, 1000ms);
        // Saved before the restored library's songs are back, the file would lose them.
        while (!handle.isCancelled() && self && self->state_.restoringSongs) {
            co_await self->sleep_(handle, 1000ms);
        }
        if (handle.isCancelled() || !self || !Snapshot::isWorthSaving(self->state_)) {
            co_return;
        }
        const std::optional<std::filesystem::path> file = snapshotURL(key, self->snapshotFolder_);
        if (!file) {
            co_return;
        }
        const double now = self->now();
        self->writer_.write(Snapshot::make(key, now, self->state_, now), *file);
    });
}

void AppStore::saveFailed(const std::string& reason)
{
    // Said for every failed save, but at most once a minute: the saves after one usually fail the
    // same way.
    const double since = lastSaveFailureNotice_ ? now() - *lastSaveFailureNotice_ : saveFailureNoticeInterval;
    if (since >= 0 && since < saveFailureNoticeInterval) {
        return;
    }
    lastSaveFailureNotice_ = now();
    send(Action::ShowNotice{"The library cannot be saved. " + reason});
}

void AppStore::saveNow()
{
    // Until the restored library's songs are back, the file holds more than the state: it stays.
    if (!account_ || state_.restoringSongs || !Snapshot::isWorthSaving(state_)) {
        return;
    }
    const std::optional<std::filesystem::path> file = snapshotURL(*account_, snapshotFolder_);
    if (!file) {
        return;
    }
    const double now = this->now();
    writer_.writeLast(Snapshot::make(*account_, now, state_, now), *file, 500ms);
}

void AppStore::switchAccount(const std::string& key)
{
    if (!isValidAccountKey(key)) {
        return;
    }
    const std::optional<std::string> previous = account_;
    account_ = key;
    writer_.setAccount(account_);
    QSettings().setValue(lastAccountKey, QString::fromStdString(key));
    if (previous && *previous != key) {
        // The prepared shuffle holds the previous account's songs.
        likelyShuffle_.clear();
        if (const auto file = snapshotURL(*previous, snapshotFolder_)) {
            writer_.remove(*file);
        }
    }
}

// MARK: staging, shuffle and lookups

std::vector<Track> AppStore::shuffled(std::vector<Track> tracks)
{
    std::shuffle(tracks.begin(), tracks.end(), random_);
    if (tracks.size() > shuffleLimit) {
        tracks.erase(tracks.begin() + static_cast<std::ptrdiff_t>(shuffleLimit), tracks.end());
    }
    const auto firstPlayable =
        std::find_if(tracks.begin(), tracks.end(), [](const Track& track) { return !track.ref().isLocal(); });
    if (firstPlayable != tracks.end() && firstPlayable != tracks.begin()) {
        std::iter_swap(tracks.begin(), firstPlayable);
    }
    return tracks;
}

TaskHandle AppStore::stageLikely(std::vector<Track> selection, std::int64_t row, bool shuffle)
{
    AudioBackendLoader::loadInBackground();
    return stage(std::move(selection), row, shuffle);
}

TaskHandle AppStore::stage(std::vector<Track> selection, std::int64_t row, bool shuffle)
{
    if (stageTask_) {
        stageTask_->cancel();
    }
    stageTask_ = launch(
        [selection = std::move(selection), row, shuffle](QPointer<AppStore> self, TaskHandle handle) -> QCoro::Task<> {
            co_await self->sleep_(handle, selection.empty() ? 1000ms : 150ms);
            if (handle.isCancelled() || !self || self->engine().report().current) {
                co_return;
            }
            std::vector<Track> likely;
            if (row >= 0 && row < static_cast<std::int64_t>(selection.size())) {
                likely.assign(selection.begin() + row, selection.end());
            } else if (!shuffle && self->state_.playback.current) {
                likely.push_back(*self->state_.playback.current);
                for (const QueueEntry& entry : self->state_.playback.upNext) {
                    likely.push_back(entry.track);
                }
            } else {
                if (self->likelyShuffle_.empty()) {
                    self->likelyShuffle_ = self->shuffled(self->state_.library->songs);
                }
                likely = self->likelyShuffle_;
            }
            if (likely.empty()) {
                co_return;
            }
            const Track first = likely.front();
            const std::vector<Track> rest(likely.begin() + 1, likely.end());
            const std::optional<TaskHandle> previous = self->engineTail_;
            const TaskHandle staging =
                self->launch([previous, first, rest](QPointer<AppStore> store, TaskHandle) -> QCoro::Task<> {
                    if (previous) {
                        co_await previous->finished();
                    }
                    if (store && !store->engine().hasActiveEngine() && !first.ref().isLocal()) {
                        std::vector<Track> run = EngineRouter::split(rest, first).run;
                        co_await store->engine().stage(first, std::move(run));
                    }
                });
            self->engineTail_ = staging;
            co_await staging.finished();
        });
    return *stageTask_;
}

void AppStore::shuffleLibrary()
{
    std::vector<Track> list = likelyShuffle_.empty() ? shuffled(state_.library->songs) : std::move(likelyShuffle_);
    likelyShuffle_.clear();
    if (!list.empty()) {
        send(Action::ShuffleAll{std::move(list)});
    }
}

void AppStore::goToAlbum(Track track)
{
    goToCollection(std::move(track), true);
}

void AppStore::goToArtist(Track track)
{
    goToCollection(std::move(track), false);
}

void AppStore::goToCollection(Track track, bool album)
{
    launch([track = std::move(track), album](QPointer<AppStore> self, TaskHandle) -> QCoro::Task<> {
        std::shared_ptr<AppStoreService> service = self->service_;
        std::optional<Collection> collection;
        try {
            collection = album ? co_await service->album(track) : co_await service->artist(track);
        } catch (const std::exception&) {
            collection.reset();
        }
        if (!self) {
            co_return;
        }
        if (collection) {
            self->send(Action::Navigate{Route::Collection{std::move(*collection)}});
        } else {
            self->send(Action::ShowNotice{std::string(album ? "The album of " : "The artist of ") +
                                          std::string(track.title()) + " could not be found."});
        }
    });
}

} // namespace qf
