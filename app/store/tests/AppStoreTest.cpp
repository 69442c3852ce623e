#include "app/store/tests/StoreFakes.h"

#include "app/store/RunLoopPass.h"
#include "core/SnapshotStore.h"
#include "platform/audio/OutputDevices.h"

#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qf {
namespace {

using test::song;
using test::spin;
using test::StoreRig;
using test::waitUntil;

std::vector<Track> songs(int count, int localFrom = -1)
{
    std::vector<Track> list;
    for (int i = 0; i < count; ++i) {
        list.push_back(song(std::to_string(i), localFrom >= 0 && i >= localFrom));
    }
    return list;
}

TEST(AppStoreEngineChain, CommandsRunOneAfterAnotherAndAFailureDoesNotBreakTheChain)
{
    StoreRig rig;
    rig.store->startAfterRestore();
    ASSERT_NE(rig.engine, nullptr);
    rig.engine->failNext = true;

    std::vector<std::int64_t> answered;
    QObject::connect(rig.store.get(), &AppStore::changed,
                     [&] { answered.push_back(rig.store->lastCompletedGeneration()); });
    rig.store->send(Action::Play{songs(3), 0, std::nullopt});
    rig.store->send(Action::Play{songs(3), 1, std::nullopt});
    const std::int64_t second = rig.store->state().playback.generation;

    ASSERT_TRUE(
        waitUntil([&] { return rig.engine->performed.size() == 2 && rig.store->lastCompletedGeneration() == second; }));
    EXPECT_EQ(rig.engine->log, (std::vector<std::string>{"start 1", "end 1", "start 2", "end 2"}));
    // The first command failed, yet the second ran and its report was applied.
    EXPECT_EQ(rig.store->state().playback.status, PlaybackStatus::playing);
    EXPECT_EQ(rig.store->state().playback.current->title(), "Song 1");
}

TEST(AppStoreEngineChain, SpontaneousReportWhileACommandIsQueuedIsDropped)
{
    StoreRig rig;
    rig.store->startAfterRestore();
    rig.store->send(Action::Play{songs(3), 0, std::nullopt});
    // Before the load answers, the engine says on its own that it stopped.
    rig.engine->onSpontaneousChange(EngineReport{PlaybackStatus::stopped, std::nullopt, 0, std::nullopt, rig.now});
    EXPECT_EQ(rig.store->state().playback.status, PlaybackStatus::loading);

    ASSERT_TRUE(waitUntil([&] { return rig.store->state().playback.status == PlaybackStatus::playing; }));
    // Once every command has finished, a spontaneous report carries the last generation and applies.
    rig.engine->onSpontaneousChange(EngineReport{PlaybackStatus::paused, song("0"), 12, std::nullopt, rig.now});
    EXPECT_EQ(rig.store->state().playback.status, PlaybackStatus::paused);
}

TEST(AppStoreEngineChain, ATrackTheEngineCouldNotMakeHeardIsNamedInANotice)
{
    StoreRig rig;
    rig.store->startAfterRestore();
    rig.store->send(Action::Play{songs(3), 0, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().playback.status == PlaybackStatus::playing; }));

    rig.engine->onFailure({"Song 0 can't be played here: Apple Music offers no preview for it", false});
    EXPECT_EQ(rig.store->state().notice, "Song 0 can't be played here: Apple Music offers no preview for it");
    // Where the engine went comes as its report: on to the next song.
    rig.engine->onSpontaneousChange(EngineReport{PlaybackStatus::playing, song("1"), 0, std::nullopt, rig.now});
    EXPECT_EQ(rig.store->state().playback.current->title(), "Song 1");
    EXPECT_EQ(rig.store->state().playback.status, PlaybackStatus::playing);
}

TEST(AppStoreEngineChain, PlayingSilentlyForWantOfASoundOutputIsSaidOnce)
{
    StoreRig rig;
    rig.store->startAfterRestore();
    EXPECT_EQ(rig.store->state().notice, std::nullopt);
    OutputDevices::reportSilentOutput();
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().notice.has_value(); }));
    EXPECT_EQ(rig.store->state().notice, "No sound output was found; Quillfern is playing silently");

    rig.store->send(Action::DismissNotice{});
    OutputDevices::reportSilentOutput();
    rig.store->send(Action::Play{songs(2), 0, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().playback.status == PlaybackStatus::playing; }));
    EXPECT_EQ(rig.store->state().notice, std::nullopt);
}

struct ResumeCase {
    double anchor;
    bool routerHoldsTrack;
    std::vector<std::string> expected;
};

std::string kindOf(const EngineCommand& command)
{
    return std::visit(
        [](const auto& value) -> std::string {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, EngineCommand::Load>) {
                return "load " + std::to_string(value.upNext.size()) + (value.play ? " play" : "");
            } else if constexpr (std::is_same_v<Case, EngineCommand::Seek>) {
                return "seek " + std::to_string(value.seconds).substr(0, 4);
            } else if constexpr (std::is_same_v<Case, EngineCommand::Resume>) {
                return "resume";
            } else {
                return "other";
            }
        },
        command.value);
}

class ResumeRewrite : public ::testing::TestWithParam<ResumeCase> {};

TEST_P(ResumeRewrite, RestoredQueueLoadsThenSeeksPastOneSecond)
{
    const ResumeCase& scenario = GetParam();
    StoreRig rig;
    Snapshot snapshot;
    snapshot.account = "am-us";
    snapshot.savedAt = rig.now;
    snapshot.nowPlaying = song("a");
    snapshot.upNext = {song("b"), song("c")};
    snapshot.elapsed = scenario.anchor;
    rig.store->send(Action::Restored{snapshot});
    rig.store->startAfterRestore();
    if (scenario.routerHoldsTrack) {
        rig.engine->current = song("z");
    }
    rig.store->send(Action::TogglePlayPause{});
    ASSERT_TRUE(waitUntil([&] { return rig.engine->performed.size() >= scenario.expected.size(); }));
    spin(60);
    std::vector<std::string> kinds;
    for (const EngineCommand& command : rig.engine->performed) {
        kinds.push_back(kindOf(command));
    }
    EXPECT_EQ(kinds, scenario.expected);
}

INSTANTIATE_TEST_SUITE_P(
    AppStore, ResumeRewrite,
    ::testing::Values(ResumeCase{42.5, false, {"load 2 play", "seek 42.5"}}, ResumeCase{0.8, false, {"load 2 play"}},
                      ResumeCase{1.0, false, {"load 2 play"}}, ResumeCase{1.05, false, {"load 2 play", "seek 1.05"}},
                      ResumeCase{5.0, false, {"load 2 play", "seek 5.00"}}, ResumeCase{42.5, true, {"resume"}}));

// The engines start without a repeat mode of their own: a restored one reaches them before the
// restored queue loads.
TEST(AppStoreEngineChain, ARestoredRepeatModeReachesTheEngineBeforeItsFirstLoad)
{
    StoreRig rig;
    Snapshot snapshot;
    snapshot.account = "am-us";
    snapshot.savedAt = rig.now;
    snapshot.nowPlaying = song("a");
    snapshot.repeatMode = RepeatMode::one;
    rig.store->send(Action::Restored{snapshot});
    rig.store->startAfterRestore();
    rig.store->send(Action::TogglePlayPause{});
    ASSERT_TRUE(waitUntil([&] { return !rig.engine->log.empty() && rig.engine->log.back() == "end 2"; }));
    ASSERT_EQ(rig.engine->performed.size(), 2U);
    const EngineCommand told{EngineCommand::SetRepeat{RepeatMode::one}};
    EXPECT_EQ(rig.engine->performed[0], told);
    EXPECT_EQ(kindOf(rig.engine->performed[1]), "load 0 play");
}

TEST(AppStoreSearch, ASearchWaitsFiftyMillisecondsAndOnlyTheLastOfABurstGoesOut)
{
    StoreRig rig(true);
    rig.store->send(Action::SearchChanged{"moo"});
    rig.store->send(Action::SearchChanged{"moon"});
    ASSERT_TRUE(waitUntil([&] { return rig.sleeps.sleeping.size() == 2; }));
    EXPECT_EQ(rig.sleeps.durations(), (std::vector<std::chrono::milliseconds>(2, std::chrono::milliseconds(50))));
    EXPECT_TRUE(rig.service->searches.empty()) << "searched before the wait was over";

    rig.sleeps.endAll();
    ASSERT_TRUE(waitUntil([&] { return !rig.service->searches.empty() && rig.service->suggestionCalls == 1; }));
    EXPECT_EQ(rig.service->searches, std::vector<std::string>{"moon"});
}

TEST(AppStoreSnapshots, OneDebouncedWriteWithTheLaterStateAndNoneWithoutAccount)
{
    StoreRig rig;
    QSettings().remove("lastAccount");
    rig.store->send(Action::HomeLoaded{Home{}});
    spin(1200);
    EXPECT_FALSE(std::filesystem::exists(rig.folder));

    rig.store->startAfterRestore(); // authorized: a provisional account arrives
    ASSERT_TRUE(waitUntil([&] { return rig.store->account() == std::optional<std::string>("am-us"); }));
    const auto file = *AppStore::snapshotURL("am-us", rig.folder);
    std::filesystem::remove(file);

    rig.store->send(Action::HomeLoaded{Home{}});
    spin(500);
    Library library;
    library.songs = {song("late")};
    const auto secondRequest = std::chrono::steady_clock::now();
    rig.store->send(Action::LibraryLoaded{library});
    spin(800);
    // Under load the wait may overrun the debounce; only a look within it tells anything.
    const bool writtenEarly = std::filesystem::exists(file);
    if (std::chrono::steady_clock::now() - secondRequest < std::chrono::milliseconds(1000)) {
        EXPECT_FALSE(writtenEarly) << "written before the second request's second had passed";
    }
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(file); }, 2000));
    const auto snapshot = SnapshotStore::read(file, "am-us", rig.now);
    ASSERT_TRUE(snapshot);
    ASSERT_EQ(snapshot->library.songs.size(), 1u);
    EXPECT_EQ(snapshot->library.songs[0].title(), "Song late");
}

// Every failed save is said, at most once a minute: the first at once, the next a minute later,
// and none in between.
TEST(AppStoreSnapshots, SavesThatFailSayWhyAtMostOnceAMinute)
{
    StoreRig rig(true);
    QSettings().remove("lastAccount");
    rig.store->startAfterRestore();
    ASSERT_TRUE(waitUntil([&] { return rig.store->account() == std::optional<std::string>("am-us"); }));
    // The snapshot's path is taken by a folder.
    const auto file = *AppStore::snapshotURL("am-us", rig.folder);
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "in-the-way");
    // Each notice is dismissed at once, so that the next one shows up as well.
    std::vector<std::string> notices;
    std::optional<std::string> shown;
    QObject::connect(rig.store.get(), &AppStore::changed, [&] {
        const std::optional<std::string>& notice = rig.store->state().notice;
        if (notice && notice != shown) {
            notices.push_back(*notice);
            QTimer::singleShot(0, rig.store.get(), [&] { rig.store->send(Action::DismissNotice{}); });
        }
        shown = notice;
    });
    const auto failSave = [&] {
        rig.store->send(Action::LibraryLoaded{Library{songs(2), {}, {}, {}}});
        ASSERT_TRUE(waitUntil([&] {
            const auto waits = rig.sleeps.durations();
            return std::find(waits.begin(), waits.end(), std::chrono::milliseconds(1000)) != waits.end();
        }));
        rig.sleeps.endAll();
    };

    failSave();
    ASSERT_TRUE(waitUntil([&] { return notices.size() == 1; }));
    EXPECT_TRUE(notices[0].starts_with("The library cannot be saved.")) << notices[0];
    EXPECT_NE(notices[0].find(file.string()), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("Is a directory"), std::string::npos) << notices[0];

    rig.now += AppStore::saveFailureNoticeInterval + 1;
    failSave();
    ASSERT_TRUE(waitUntil([&] { return notices.size() == 2; })) << "a save that failed a minute later went unsaid";

    // The save at quit ends its write before it returns (or gives up on it after half a second).
    rig.now += AppStore::saveFailureNoticeInterval - 1;
    rig.store->saveNow();
    spin(300);
    EXPECT_EQ(notices.size(), 2u);
}

TEST(AppStoreSnapshots, AccountKeysThatCannotBeFileNamesAreRefused)
{
    EXPECT_TRUE(AppStore::snapshotURL("am-us-0123456789ab"));
    for (const char* key : {"", "../x", "am/us", "am us", "am.us", "am-ü"}) {
        EXPECT_FALSE(AppStore::snapshotURL(key)) << key;
    }
    const auto path = *AppStore::snapshotURL("am-us", "/cache/com.tolvane.quillfern");
    EXPECT_EQ(path, std::filesystem::path("/cache/com.tolvane.quillfern/snapshot-am-us.plist"));
}

TEST(AppStoreStaging, StagingWaitsAndTwoCallsWithinTheWaitStageOnce)
{
    using std::chrono::milliseconds;
    StoreRig rig(true);
    const std::vector<Track> table = songs(10, 6);
    rig.store->stageLikely(table, 1, false);
    const TaskHandle second = rig.store->stageLikely(table, 3, false);
    ASSERT_TRUE(waitUntil([&] { return rig.sleeps.sleeping.size() == 2; }));
    EXPECT_EQ(rig.sleeps.durations(), (std::vector<milliseconds>(2, milliseconds(150))));
    rig.sleeps.endAll();
    ASSERT_TRUE(waitUntil([&] { return second.isFinished(); }));
    ASSERT_EQ(rig.engine->staged.size(), 1u);
    EXPECT_EQ(rig.engine->staged.back().first.title(), "Song 3");
    // Only the leading run of catalog tracks goes to the music player.
    EXPECT_EQ(rig.engine->staged.back().second.size(), 2u);

    // With no tracks to go by, the staging waits longer.
    const TaskHandle guess = rig.store->stageLikely({}, -1, false);
    ASSERT_TRUE(waitUntil([&] { return rig.sleeps.sleeping.size() == 1; }));
    EXPECT_EQ(rig.sleeps.durations(), std::vector<milliseconds>{milliseconds(1000)});
    rig.sleeps.endAll();
    ASSERT_TRUE(waitUntil([&] { return guess.isFinished(); }));
}

TEST(AppStoreShuffle, KeepsAtMostFiveThousandAndLeadsWithAPlayableTrack)
{
    StoreRig rig;
    const std::vector<Track> large = rig.store->shuffled(songs(12000));
    EXPECT_EQ(large.size(), 5000u);

    std::vector<Track> mostlyLocal = songs(50, 0);
    mostlyLocal.push_back(song("catalog"));
    const std::vector<Track> mixed = rig.store->shuffled(mostlyLocal);
    EXPECT_FALSE(mixed.front().ref().isLocal());

    const std::vector<Track> localOnly = rig.store->shuffled(songs(20, 0));
    EXPECT_EQ(localOnly.size(), 20u);
}

// The account of the last run, with its snapshot on disk.
constexpr const char* lastAccount = "am-us-0123456789ab";

std::filesystem::path keepSnapshotOfLastAccount(StoreRig& rig)
{
    QSettings().setValue("lastAccount", lastAccount);
    Snapshot snapshot;
    snapshot.account = lastAccount;
    snapshot.savedAt = rig.now;
    const std::filesystem::path file = *AppStore::snapshotURL(lastAccount, rig.folder);
    SnapshotStore::write(snapshot, file);
    return file;
}

// While a launch still reads the restored library's songs, the state has fewer of them than the
// file: a save waits for them, and quitting meanwhile leaves the file as it was.
TEST(AppStoreSnapshots, SavesWaitForTheRestoredLibrarysLongLists)
{
    StoreRig rig(true);
    rig.service->status = AuthStatus::notDetermined; // no library load from the service
    QSettings().setValue("lastAccount", lastAccount);
    Snapshot saved;
    saved.account = lastAccount;
    saved.savedAt = rig.now;
    saved.library.songs = songs(2);
    const std::filesystem::path file = *AppStore::snapshotURL(lastAccount, rig.folder);
    SnapshotStore::write(saved, file);
    const auto songsInFile = [&] {
        const std::optional<Snapshot> read = SnapshotStore::read(file, lastAccount, rig.now);
        return read ? read->library.songs.size() : 0;
    };

    Snapshot outline = saved;
    outline.library.setLongLists(Library{});
    rig.store->send(Action::Restored{outline, 2});
    rig.store->startAfterRestore();
    ASSERT_EQ(rig.store->account(), std::optional<std::string>(lastAccount));
    rig.store->saveNow();
    EXPECT_EQ(songsInFile(), 2u);

    const Home home{{Collection(ItemRef::catalog("a.1"), ItemKind::album, "Recent", "Artist")}, {}};
    rig.store->send(Action::HomeLoaded{home});
    ASSERT_TRUE(waitUntil([&] { return rig.sleeps.sleeping.size() == 1; }));
    rig.sleeps.endAll();
    ASSERT_TRUE(waitUntil([&] { return rig.sleeps.sleeping.size() == 1; })) << "the save did not wait on";
    EXPECT_EQ(songsInFile(), 2u);

    rig.store->send(Action::LibraryRestored{Library{saved.library.songs, {}, {}, {}}});
    rig.sleeps.endAll();
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<Snapshot> read = SnapshotStore::read(file, lastAccount, rig.now);
        return read && read->home == home;
    }));
    EXPECT_EQ(songsInFile(), 2u);
}

// The library that loads belongs to another account than the last run's: that account's snapshot
// goes, and the new account's is written in its place.
TEST(AppStoreSnapshots, SwitchingAccountsRemovesThePreviousAccountsSnapshot)
{
    StoreRig rig;
    const std::filesystem::path previous = keepSnapshotOfLastAccount(rig);
    rig.service->key = "am-gb";
    rig.store->startAfterRestore();
    ASSERT_TRUE(waitUntil([&] { return rig.store->account() == std::optional<std::string>("am-gb"); }));
    const std::filesystem::path current = *AppStore::snapshotURL("am-gb", rig.folder);
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(current); }, 10000));
    EXPECT_FALSE(std::filesystem::exists(previous));
}

// A library load that started before the restored songs arrived shares them with the service once
// they do, and lets them go when it ends.
TEST(AppStoreLoads, ALoadUnderWaySharesTheRestoredSongsUntilItEnds)
{
    StoreRig rig;
    Snapshot outline;
    outline.account = lastAccount;
    outline.savedAt = rig.now;
    rig.service->holdLibrary = true;
    rig.store->send(Action::Restored{outline, 2});
    rig.store->startAfterRestore();
    ASSERT_TRUE(waitUntil([&] { return rig.service->knownSongs.size() == 1; }));
    EXPECT_TRUE(rig.service->knownSongs[0].empty());
    rig.store->send(Action::LibraryRestored{Library{songs(2), {}, {}, {}}});
    rig.service->holdLibrary = false;
    ASSERT_TRUE(waitUntil([&] { return rig.service->knownSongs.size() == 3; }));
    EXPECT_EQ(rig.service->knownSongs[1], songs(2));
    EXPECT_TRUE(rig.service->knownSongs[2].empty());
    EXPECT_EQ(rig.store->state().library->songs.size(), 2u);
}

TEST(AppStoreLoads, ALibraryFailureShowsOneNoticeAndKeepsTheAccount)
{
    StoreRig rig;
    const std::filesystem::path file = keepSnapshotOfLastAccount(rig);
    rig.service->failLibrary = true;
    // Notices that appeared; the first is dismissed at once, so a repeat shows up too.
    int notices = 0;
    std::optional<std::string> shown;
    QObject::connect(rig.store.get(), &AppStore::changed, [&] {
        const std::optional<std::string>& notice = rig.store->state().notice;
        if (notice && notice != shown) {
            ++notices;
            QTimer::singleShot(0, rig.store.get(), [&] { rig.store->send(Action::DismissNotice{}); });
        }
        shown = notice;
    });
    rig.store->startAfterRestore();
    ASSERT_TRUE(waitUntil([&] { return notices > 0; }));
    ASSERT_TRUE(waitUntil([&] { return rig.service->libraryLoads == 1 && rig.service->homeLoads == 1; }));
    spin(100);
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(rig.store->state().libraryLoaded);
    EXPECT_EQ(rig.store->account(), std::optional<std::string>(lastAccount));
    EXPECT_EQ(QSettings().value("lastAccount").toString(), lastAccount);
    EXPECT_TRUE(std::filesystem::exists(file));
}

// An unreadable snapshot restores nothing; while the library then fails to load, the state holds
// nothing worth a snapshot: neither the save after Home nor the one at quit writes an empty library
// in the file's place. The library's next load is saved.
TEST(AppStoreSnapshots, NothingLoadedLeavesAnUnreadableSnapshotAsItWas)
{
    for (const bool halved : {false, true}) {
        SCOPED_TRACE(halved ? "half a snapshot" : "garbage");
        StoreRig rig(true);
        QSettings().setValue("lastAccount", lastAccount);
        const std::filesystem::path file = *AppStore::snapshotURL(lastAccount, rig.folder);
        std::string unreadable = "not a property list at all";
        if (halved) {
            Snapshot whole;
            whole.account = lastAccount;
            whole.savedAt = rig.now;
            whole.library.songs = songs(40);
            SnapshotStore::write(whole, file);
            std::ifstream in(file, std::ios::binary);
            unreadable.assign(std::istreambuf_iterator<char>(in), {});
            unreadable.resize(unreadable.size() / 2);
        }
        const auto fileHolds = [&] {
            std::ifstream in(file, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        std::filesystem::create_directories(rig.folder);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << unreadable;
        ASSERT_FALSE(SnapshotStore::read(file, lastAccount, rig.now));

        rig.service->key = lastAccount;
        rig.service->failLibrary = true;
        rig.service->home.recentlyPlayed =
            std::vector<Collection>{Collection(ItemRef::catalog("a.1"), ItemKind::album, "Recent", "Artist")};
        rig.store->startAfterRestore();
        ASSERT_TRUE(waitUntil([&] {
            return rig.service->libraryLoads == 1 && rig.store->state().libraryLoad.failure &&
                   !rig.store->state().home.recentlyPlayed.empty() && !rig.sleeps.sleeping.empty();
        }));
        rig.sleeps.endAll();
        spin(300);
        EXPECT_EQ(fileHolds(), unreadable);
        rig.store->saveNow();
        EXPECT_EQ(fileHolds(), unreadable);
    }

    StoreRig rig(true);
    QSettings().setValue("lastAccount", lastAccount);
    const std::filesystem::path file = *AppStore::snapshotURL(lastAccount, rig.folder);
    rig.service->key = lastAccount;
    rig.service->failLibrary = true;
    rig.store->startAfterRestore();
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().libraryLoad.failure.has_value(); }));
    rig.service->failLibrary = false;
    rig.store->send(Action::Retry{});
    ASSERT_TRUE(waitUntil([&] {
        rig.sleeps.endAll();
        const std::optional<Snapshot> saved = SnapshotStore::read(file, lastAccount, rig.now);
        return saved && saved->library.songs.size() == 2;
    })) << "the library that loaded was not saved";
}

// Without a storefront there is no account key: the library still shows, and the account and its
// snapshot stay as they were.
TEST(AppStoreLoads, AnUnknownStorefrontKeepsTheAccountAndItsSnapshot)
{
    StoreRig rig;
    const std::filesystem::path file = keepSnapshotOfLastAccount(rig);
    rig.service->key = std::nullopt;
    rig.store->startAfterRestore();
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().libraryLoaded; }));
    rig.store->saveNow();
    EXPECT_EQ(rig.store->account(), std::optional<std::string>(lastAccount));
    EXPECT_EQ(QSettings().value("lastAccount").toString(), lastAccount);
    // The save may outlast saveNow's bound on a busy machine; it still ends.
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<Snapshot> saved = SnapshotStore::read(file, lastAccount, rig.now);
        return saved && saved->library.songs.size() == 2;
    })) << "the library was not saved for the account it had";

    StoreRig fresh;
    QSettings().remove("lastAccount");
    fresh.service->key = std::nullopt;
    fresh.store->startAfterRestore();
    ASSERT_TRUE(waitUntil([&] { return fresh.store->state().libraryLoaded; }));
    EXPECT_FALSE(fresh.store->account());
}

// Each half of Home whose request failed keeps what the state had; a Home that failed entirely
// changes nothing.
TEST(AppStoreLoads, AFailedHalfOfHomeKeepsWhatWasShown)
{
    const Collection restoredRecent(ItemRef::catalog("a.1"), ItemKind::album, "Restored", "Artist");
    const Collection restoredPick(ItemRef::catalog("p.1"), ItemKind::playlist, "Restored pick", "Playlist");
    const Collection fresh(ItemRef::catalog("a.2"), ItemKind::album, "Fresh", "Artist");
    Snapshot snapshot;
    snapshot.account = "am-us";
    snapshot.home = Home{{restoredRecent}, {restoredPick}};

    StoreRig rig;
    rig.store->send(Action::Restored{snapshot});
    rig.service->home.recommendations = std::vector<Collection>{fresh};
    rig.store->send(Action::AuthChanged{AuthStatus::authorized});
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().home.recommendations.front() == fresh; }));
    EXPECT_EQ(rig.store->state().home.recentlyPlayed, std::vector<Collection>{restoredRecent});

    StoreRig offline;
    offline.store->send(Action::Restored{snapshot});
    offline.service->failHome = true;
    offline.store->send(Action::AuthChanged{AuthStatus::authorized});
    ASSERT_TRUE(waitUntil([&] { return offline.service->homeLoads == 1; }));
    ASSERT_TRUE(waitUntil([&] { return offline.store->state().libraryLoaded; }));
    EXPECT_EQ(offline.store->state().home, snapshot.home);
}

// The store hands the action to the reducer without copying it: a payload's buffer ends up in the state.
TEST(AppStoreSend, MovesTheActionIntoTheReducer)
{
    StoreRig rig;
    Action action = Action::CollectionLoaded{ItemRef::catalog("p.1"), songs(100)};
    const Track* payload = std::get<Action::CollectionLoaded>(action.value).tracks.data();
    rig.store->send(std::move(action));
    EXPECT_EQ(rig.store->state().collectionTracks->at(ItemRef::catalog("p.1")).data(), payload);
}

TEST(AppStoreAuthorization, TheReasonForNoAccessGoesIntoTheStateAtLaunchAndOnConnect)
{
    StoreRig rig;
    rig.service->status = AuthStatus::notDetermined;
    rig.service->refusal = "The Apple Music tokens file tokens.json was not used: it is a symbolic link.";
    rig.store->startAfterRestore();
    EXPECT_EQ(rig.store->state().authReason, rig.service->refusal);

    rig.service->status = AuthStatus::denied;
    rig.service->refusal = "The Apple Music tokens file tokens.json was not used: it is not a regular file.";
    rig.store->send(Action::ConnectTapped{});
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().auth == AuthStatus::denied; }));
    EXPECT_EQ(rig.store->state().authReason, rig.service->refusal);

    rig.service->status = AuthStatus::restricted;
    rig.service->refusal.reset();
    rig.store->send(Action::ConnectTapped{});
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().auth == AuthStatus::restricted; }));
    EXPECT_FALSE(rig.store->state().authReason);

    // An authorization that changes by itself (a withdrawn sign-in) reaches the state with its reason.
    rig.service->status = AuthStatus::notDetermined;
    rig.service->refusal = "Apple Music no longer accepts your sign-in (HTTP 401).";
    ASSERT_TRUE(rig.service->authorizationObserver);
    rig.service->authorizationObserver();
    EXPECT_EQ(rig.store->state().auth, AuthStatus::notDetermined);
    EXPECT_EQ(rig.store->state().authReason, rig.service->refusal);
}

// Failed loads go again by themselves when the network comes back, and when the application becomes
// active, at most once a minute; nothing goes while nothing failed.
TEST(AppStoreLoads, FailedLoadsRetryWhenTheNetworkReturnsOrTheAppBecomesActive)
{
    StoreRig rig;
    rig.service->failLibrary = true;
    rig.service->failHome = true;
    rig.store->startAfterRestore();
    ASSERT_TRUE(
        waitUntil([&] { return rig.store->state().libraryLoad.failure && rig.store->state().homeLoad.failure; }));
    EXPECT_FALSE(rig.store->state().libraryLoad.running);

    rig.store->becameActive();
    ASSERT_TRUE(waitUntil([&] { return rig.service->libraryLoads == 2 && !rig.store->state().libraryLoad.running; }));
    rig.now += 30;
    rig.store->becameActive();
    spin(50);
    EXPECT_EQ(rig.service->libraryLoads, 2) << "activation retries at most once a minute";

    rig.service->failLibrary = false;
    rig.service->failHome = false;
    rig.store->networkReturned();
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().libraryLoaded && !rig.store->state().homeLoad.failure; }));
    EXPECT_EQ(rig.service->libraryLoads, 3);
    EXPECT_FALSE(rig.store->state().libraryLoad.failure);

    rig.now += 120;
    rig.store->becameActive();
    rig.store->networkReturned();
    spin(50);
    EXPECT_EQ(rig.service->libraryLoads, 3) << "nothing had failed";
}

TEST(AppStoreWrites, AFailedLoveIsUndoneWithTheServicesTextAndASuccessfulOneKept)
{
    StoreRig rig;
    const Track track = song("7");
    rig.store->send(Action::SetLoved{track, true});
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().lovePending.empty(); }));
    EXPECT_TRUE(rig.store->state().loved.contains(track.ref()));
    EXPECT_FALSE(rig.store->state().notice);

    rig.service->failWrites = true;
    rig.store->send(Action::SetLoved{track, false});
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().lovePending.empty(); }));
    EXPECT_TRUE(rig.store->state().loved.contains(track.ref()));
    EXPECT_EQ(rig.store->state().notice, "That playlist is not editable.");
}

TEST(RunLoopPassTest, EndsAfterThePendingEventsOfThePass)
{
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    const double before = RunLoopPass::uptime();
    const double at = QCoro::waitFor(RunLoopPass::end());
    EXPECT_TRUE(timerRan);
    EXPECT_GE(at, before);
}

} // namespace
} // namespace qf
