#pragma once

#include "app/engine/AppStoreEngine.h"
#include "app/engine/NowPlayingPublisher.h"
#include "app/store/AppStoreService.h"
#include "app/store/SnapshotWriter.h"
#include "app/store/TaskHandle.h"
#include "core/Action.h"
#include "core/AppState.h"
#include "core/Effect.h"
#include "core/RandomEngine.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qf {

// The one store of the process: holds the application state, applies every action through the
// reducer, tells the now-playing publisher and the playback observers when playback changed, and
// runs the reducer's effects as main-thread tasks that report back only by sending actions.
// Engine commands run strictly one after another. Main thread only.
class AppStore : public QObject {
    Q_OBJECT

public:
    using PlaybackObserver = std::function<void(const PlaybackState&)>;
    using Sleep = std::function<QCoro::Task<>(const TaskHandle& handle, std::chrono::milliseconds duration)>;

    struct Dependencies {
        std::shared_ptr<AppStoreService> service;
        // Builds the engine router on first use, after the first frame.
        std::function<std::unique_ptr<AppStoreEngine>()> makeEngine;
        // The desktop's now-playing centre; must outlive the store.
        NowPlayingCenter* nowPlayingCenter = nullptr;
        NowPlayingPublisher::ArtworkSource artwork;
        // Now, in seconds since 2001.
        std::function<double()> clock;
        // Where snapshot files go; defaults to the caches folder.
        std::filesystem::path snapshotFolder;
        std::uint64_t randomSeed = 0;
        // Waits out a debounce in one of the store's tasks; TaskHandle::sleep when absent. Tests pass
        // their own to move time by hand.
        Sleep sleep;
    };

    static constexpr std::size_t shuffleLimit = 5000;

    explicit AppStore(Dependencies dependencies, QObject* parent = nullptr);
    ~AppStore() override;

    const AppState& state() const { return state_; }
    void send(Action action);
    // The rest of the start, once the songs restored from the snapshot are shown (or none were):
    // the account, the now-playing publisher, the engine's hooks and the authorization.
    void startAfterRestore();

    std::vector<PlaybackObserver> playbackObservers;

    // Engine command chain.
    AppStoreEngine& engine();
    std::int64_t lastCompletedGeneration() const { return lastCompletedGeneration_; }

    // Snapshots and accounts.
    const std::optional<std::string>& account() const { return account_; }
    static bool isValidAccountKey(std::string_view key);
    // Nothing for a key that cannot be part of a file name.
    static std::optional<std::filesystem::path> snapshotURL(std::string_view account,
                                                            const std::filesystem::path& folder = {});
    static std::filesystem::path defaultSnapshotFolder();
    // The save at quit: writes the current state in place of any save still queued, waits for it
    // at most 0.5 s and then stops the snapshot writer; later saves are dropped.
    void saveNow();
    // A failed save is said again after this long (seconds) at the soonest.
    static constexpr double saveFailureNoticeInterval = 60;

    // Staging and shuffle.
    // What the user points at or selects is likely to play next: the audio module loads meanwhile.
    TaskHandle stageLikely(std::vector<Track> selection, std::int64_t row, bool shuffle);
    void shuffleLibrary();
    const std::vector<Track>& likelyShuffle() const { return likelyShuffle_; }
    std::vector<Track> shuffled(std::vector<Track> tracks);

    // Catalog lookups.
    void goToAlbum(Track track);
    void goToArtist(Track track);

    AppStoreService& service() { return *service_; }
    NowPlayingPublisher& nowPlaying() { return *nowPlaying_; }

    static AuthStatus authStatusOrDenied(AuthStatus status);

    // Loads that failed are tried again by themselves when they may succeed: when the network
    // comes back, and when the application becomes active, at most once a minute.
    static constexpr double activationRetryInterval = 60;
    void networkReturned();
    void becameActive();

signals:
    // Once per action, before the reducer applies it: for those who wait for one particular
    // answer, such as a write's own result.
    void received(const qf::Action& action);
    // Once per action, whether or not the reducer changed anything.
    void changed();

private:
    double now() const { return clock_(); }
    // Starts a main-thread task that runs only while the store exists.
    TaskHandle launch(std::function<QCoro::Task<>(QPointer<AppStore>, TaskHandle)> body);
    void run(Effect effect);
    // One for each kind of effect, and the longer tasks behind them (AppStoreEffects.cpp).
    void runEffect(const Effect::RequestAuthorization& effect);
    void runEffect(const Effect::LoadLibrary& effect);
    void runEffect(const Effect::LoadHome& effect);
    void runEffect(const Effect::LoadCollection& effect);
    void runEffect(const Effect::SearchCatalog& effect);
    void runEffect(const Effect::Engine& effect);
    void runEffect(const Effect::CreatePlaylist& effect);
    void runEffect(const Effect::AddToPlaylist& effect);
    void runEffect(const Effect::Rate& effect);
    void runEffect(const Effect::SaveSnapshot& effect);
    void runEffect(const Effect::CancelSignIn& effect);
    void runEffect(const Effect::Disconnect& effect);
    void requestAuthorization();
    void authorizationChanged(AuthStatus status);
    QCoro::Task<> provisionalAccount();
    QCoro::Task<> loadLibrary();
    // Catalog search and lookups (AppStoreCatalog.cpp).
    void searchCatalog(std::string query);
    QCoro::Task<> suggest(std::string query);
    void goToCollection(Track track, bool album);
    // Engine command chain (AppStoreEngineChain.cpp).
    void runEngine(EngineCommand command, std::int64_t generation);
    QCoro::Task<EngineReport> perform(EngineCommand command);
    // Snapshots and accounts (AppStoreSnapshots.cpp).
    void scheduleSave();
    void saveFailed(const std::string& reason);
    void switchAccount(const std::string& key);
    // Staging (AppStoreStaging.cpp).
    TaskHandle stage(std::vector<Track> selection, std::int64_t row, bool shuffle);

    AppState state_;
    std::shared_ptr<AppStoreService> service_;
    std::function<std::unique_ptr<AppStoreEngine>()> makeEngine_;
    std::unique_ptr<AppStoreEngine> engine_;
    std::unique_ptr<NowPlayingPublisher> nowPlaying_;
    std::function<double()> clock_;
    Sleep sleep_;
    std::filesystem::path snapshotFolder_;
    RandomEngine random_;
    std::optional<TaskHandle> engineTail_;
    std::int64_t lastCompletedGeneration_ = 0;
    // Playing silently is said once: every output that opens after that is silent too.
    bool silenceNoticed_ = false;
    std::optional<TaskHandle> searchTask_;
    std::optional<TaskHandle> saveTask_;
    std::optional<TaskHandle> stageTask_;
    std::optional<std::string> account_;
    std::vector<Track> likelyShuffle_;
    std::optional<double> lastSaveFailureNotice_;
    int libraryLoads_ = 0; // under way
    std::optional<double> lastActivationRetry_;
    SnapshotWriter writer_;
};

} // namespace qf
