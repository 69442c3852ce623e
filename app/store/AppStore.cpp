// The store itself: its construction, sending an action through the reducer, its tasks, the rest of
// the start once the snapshot is restored, and the retries the application's events ask for.
#include "app/store/AppStore.h"

#include "app/engine/Equalizer.h"
#include "app/store/AppStoreParts.h"
#include "core/Reducer.h"
#include "platform/audio/OutputDevices.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <utility>

namespace qf {

using storeParts::lastAccountKey;
using storeParts::songsOf;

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
    // A track restored from the last run shows on the desktop as it shows in the window.
    nowPlaying_->update(state_.playback);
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

} // namespace qf
