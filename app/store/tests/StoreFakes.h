#pragma once

#include "app/store/AppStore.h"
#include "core/SnapshotStore.h"
#include "core/tests/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPromise>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qf::test {

inline Track song(const std::string& id, bool local = false)
{
    const ItemRef ref = local ? ItemRef::local(Url::fromLocalPath("/music/" + id + ".flac")) : ItemRef::catalog(id);
    return Track(ref, "Song " + id, "Artist", "Album", 180);
}

inline std::vector<Track> songs(int count, int localFrom = -1)
{
    std::vector<Track> list;
    for (int i = 0; i < count; ++i) {
        list.push_back(song(std::to_string(i), localFrom >= 0 && i >= localFrom));
    }
    return list;
}

// Runs a real event loop (one that blocks between events, as the app's does) for a while.
inline void spin(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()>& condition, int milliseconds = 60000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired()) {
        spin(5);
    }
    return condition();
}

class FakeService : public AppStoreService {
public:
    AuthStatus status = AuthStatus::authorized;
    std::optional<std::string> refusal;
    // None: the storefront could not be read.
    std::optional<std::string> key = "am-us";
    HomeUpdate home;
    bool failHome = false;
    // Loads that have ended, counted just before each hands its result to the store.
    int libraryLoads = 0;
    int homeLoads = 0;
    std::vector<std::string> searches;
    int suggestionCalls = 0;
    bool failLibrary = false;
    bool holdLibrary = false; // library loads wait while it is set
    bool failWrites = false;
    bool failTracks = false;
    bool failSearch = false;
    bool holdSearch = false; // catalog searches wait while it is set
    int searchesAnswered = 0;
    // The tracks of every collection the store asks for.
    std::vector<Track> collectionSongs;
    // Album and artist lookups as asked: "album <title>", "artist <title>".
    std::vector<std::string> lookups;

    AuthStatus currentAuthorization() override { return status; }
    QCoro::Task<AuthStatus> requestAuthorization(SignInChanged) override { co_return status; }
    void cancelAuthorization() override {}
    void disconnect() override { status = AuthStatus::notDetermined; }
    void observeAuthorization(std::function<void()> changed) override { authorizationObserver = std::move(changed); }
    std::function<void()> authorizationObserver;
    std::optional<std::string> authorizationRefusal() override { return refusal; }
    QCoro::Task<Library> loadLibrary() override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        while (holdLibrary) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        }
        ++libraryLoads;
        if (failLibrary) {
            throw std::runtime_error("The server answered 500.");
        }
        Library library;
        library.songs = {song("1"), song("2")};
        co_return library;
    }
    void setKnownSongs(KnownSongs::Songs songs) override
    {
        knownSongs.push_back(songs ? *songs : std::vector<Track>{});
    }
    std::vector<std::vector<Track>> knownSongs;
    QCoro::Task<std::optional<std::string>> accountKey(std::optional<Library> library) override
    {
        if (library) {
            co_return key;
        }
        ++provisionalKeyCalls;
        while (holdProvisionalKey) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        }
        ++provisionalKeysAnswered;
        co_return provisionalKey ? provisionalKey : key;
    }
    // The key without a library, when it differs from `key`.
    std::optional<std::string> provisionalKey;
    bool holdProvisionalKey = false; // the key without a library waits while it is set
    int provisionalKeyCalls = 0;
    int provisionalKeysAnswered = 0;
    QCoro::Task<HomeUpdate> loadHome() override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        ++homeLoads;
        if (failHome) {
            throw std::runtime_error("The network is down.");
        }
        co_return home;
    }
    QCoro::Task<std::vector<Track>> tracks(Collection) override
    {
        if (failTracks) {
            throw std::runtime_error("The server answered 503.");
        }
        co_return collectionSongs;
    }
    QCoro::Task<CatalogResults> searchCatalog(std::string query) override
    {
        searches.push_back(query);
        while (holdSearch) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        }
        ++searchesAnswered;
        if (failSearch) {
            throw std::runtime_error("The catalog search timed out.");
        }
        co_return CatalogResults{{song("s-" + query)}, {}};
    }
    QCoro::Task<Suggestions> searchSuggestions(std::string) override
    {
        ++suggestionCalls;
        co_return Suggestions{};
    }
    QCoro::Task<std::optional<Collection>> createPlaylist(std::string, std::vector<Track>) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<> add(std::vector<Track>, Collection) override { return write(); }
    QCoro::Task<> setLoved(bool, Track) override { return write(); }
    QCoro::Task<bool> isLoved(Track track) override
    {
        lovedLookups.push_back(std::string(track.title()));
        co_return false;
    }
    std::vector<std::string> lovedLookups;

    QCoro::Task<> write()
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (failWrites) {
            throw std::runtime_error("That playlist is not editable.");
        }
    }
    // A track's album and artist as the catalog has them, each with texts and artwork whose
    // destruction counts: a lookup result destroyed twice shows under the sanitizers. A track
    // without an album has none.
    QCoro::Task<std::optional<Collection>> album(Track track) override
    {
        lookups.push_back("album " + std::string(track.title()));
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (track.album().empty()) {
            co_return std::nullopt;
        }
        co_return collectionOf(track, ItemKind::album, track.album(), track.artist());
    }
    QCoro::Task<std::optional<Collection>> artist(Track track) override
    {
        lookups.push_back("artist " + std::string(track.title()));
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (track.artist().empty()) {
            co_return std::nullopt;
        }
        co_return collectionOf(track, ItemKind::artist, track.artist(), "Artist");
    }
    static Collection collectionOf(const Track& track, ItemKind kind, std::string_view title, std::string_view subtitle)
    {
        const std::string id = std::string(kind == ItemKind::album ? "album-of-" : "artist-of-") +
                               std::string(track.title()) + std::string(200, '.');
        return Collection(ItemRef::catalog(id), kind, title, subtitle,
                          ArtworkRef("https://artwork.example/" + id + "/{w}x{h}.jpg", 0x203040, 0xf0f0f0));
    }
    std::int64_t indexedSongCount() const override { return songCount; }
    std::int64_t songCount = 0;
};

// An engine that takes a little time per command and logs what it did.
class FakeEngine : public AppStoreEngine {
public:
    std::vector<std::string> log;
    std::vector<EngineCommand> performed;
    std::chrono::steady_clock::time_point lastPerformStart;
    std::optional<Track> current;
    double elapsed = 0;
    bool audible = false;
    bool failNext = false;
    bool active = false;
    std::vector<std::pair<Track, std::vector<Track>>> staged;

    QCoro::Task<EngineReport> perform(EngineCommand command) override
    {
        const std::size_t number = performed.size() + 1;
        lastPerformStart = std::chrono::steady_clock::now();
        performed.push_back(command);
        log.push_back("start " + std::to_string(number));
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        log.push_back("end " + std::to_string(number));
        active = true;
        if (failNext) {
            failNext = false;
            throw std::runtime_error("Moonlight is not available to play.");
        }
        if (const auto* load = std::get_if<EngineCommand::Load>(&command.value)) {
            current = load->current;
        }
        co_return report();
    }
    bool isAudible() const override { return audible; }

    EngineReport report() const override
    {
        return EngineReport{current ? PlaybackStatus::playing : PlaybackStatus::stopped, current, elapsed, std::nullopt,
                            0};
    }
    bool hasActiveEngine() const override { return active; }
    std::shared_ptr<LocalEngine> localEngine() override { return nullptr; }
    QCoro::Task<> stage(Track first, std::vector<Track> upNext) override
    {
        staged.emplace_back(std::move(first), std::move(upNext));
        co_return;
    }
    std::optional<ItemRef> stagedFirst() const override
    {
        return staged.empty() ? std::nullopt : std::optional(staged.back().first.ref());
    }
};

class FakeCenter : public NowPlayingCenter {
public:
    void setNowPlayingInfo(std::optional<NowPlayingInfo> value) override { info = std::move(value); }
    std::optional<NowPlayingInfo> nowPlayingInfo() const override { return info; }
    void setPlaybackState(NowPlayingPlaybackState value) override { state = value; }
    void setPlaybackModes(NowPlayingRepeatMode, bool) override {}
    void setHandler(RemoteCommand, Handler) override {}
    std::optional<NowPlayingInfo> info;
    NowPlayingPlaybackState state = NowPlayingPlaybackState::stopped;
};

// Stands in for the store's debounce waits: each wait is kept with its length and ends only when
// the test ends it, so no test depends on the machine's speed. Every wait must be ended before the
// store goes, or its task never finishes.
struct ManualSleeps {
    struct Sleeping {
        std::chrono::milliseconds duration;
        std::shared_ptr<QPromise<void>> wake;
    };

    AppStore::Sleep function()
    {
        return [this](const TaskHandle&, std::chrono::milliseconds duration) -> QCoro::Task<> {
            const auto wake = std::make_shared<QPromise<void>>();
            wake->start();
            sleeping.push_back({duration, wake});
            co_await wake->future();
        };
    }

    std::vector<std::chrono::milliseconds> durations() const
    {
        std::vector<std::chrono::milliseconds> all;
        for (const Sleeping& sleep : sleeping) {
            all.push_back(sleep.duration);
        }
        return all;
    }

    // Ends every wait so far, in the order they began; their tasks go on in later passes.
    void endAll()
    {
        for (const Sleeping& sleep : std::exchange(sleeping, {})) {
            sleep.wake->finish();
        }
    }

    std::vector<Sleeping> sleeping;
};

// A store over fakes, with its settings and snapshots in a folder of its own: the store tests run
// twice at once (one run per event dispatcher), so nothing may be shared between runs.
struct StoreRig {
    // With manual sleeps the store's debounces end only at sleeps.endAll(). The engine is a fake
    // unless `makeEngine` builds another.
    explicit StoreRig(bool manualSleeps = false, std::function<std::unique_ptr<AppStoreEngine>()> makeEngine = {})
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName("tolvane");
        QCoreApplication::setApplicationName("QuillfernTests");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString((scratch.path() / "config").string()));
        AppStore::Dependencies dependencies;
        dependencies.service = service;
        dependencies.makeEngine = [this] {
            auto made = std::make_unique<FakeEngine>();
            engine = made.get();
            return made;
        };
        if (makeEngine) {
            dependencies.makeEngine = std::move(makeEngine);
        }
        dependencies.nowPlayingCenter = &center;
        dependencies.artwork = [](QUrl, int) -> QCoro::Task<std::optional<QImage>> { co_return std::nullopt; };
        dependencies.clock = [this] { return now; };
        dependencies.snapshotFolder = folder;
        dependencies.randomSeed = 7;
        if (manualSleeps) {
            dependencies.sleep = sleeps.function();
        }
        store = std::make_unique<AppStore>(std::move(dependencies));
    }

    std::shared_ptr<FakeService> service = std::make_shared<FakeService>();
    FakeEngine* engine = nullptr;
    FakeCenter center;
    ManualSleeps sleeps;
    double now = 800'000'000;
    TempDir scratch;
    std::filesystem::path folder = scratch.path() / "com.tolvane.quillfern";
    std::unique_ptr<AppStore> store;
};

// The account of the last run, with its snapshot on disk.
inline constexpr const char* lastAccount = "am-us-0123456789ab";

inline std::filesystem::path keepSnapshotOfLastAccount(StoreRig& rig)
{
    QSettings().setValue("lastAccount", lastAccount);
    Snapshot snapshot;
    snapshot.account = lastAccount;
    snapshot.savedAt = rig.now;
    const std::filesystem::path file = *AppStore::snapshotURL(lastAccount, rig.folder);
    SnapshotStore::write(snapshot, file);
    return file;
}

} // namespace qf::test
