#include "app/store/tests/StoreFakes.h"

#include "core/SnapshotStore.h"

#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace qf {
namespace {

using test::keepSnapshotOfLastAccount;
using test::lastAccount;
using test::song;
using test::songs;
using test::spin;
using test::StoreRig;
using test::waitUntil;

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

// The playback observers hear of every change of playback and of nothing else; the loved mark is looked up only when a
// catalog or library track becomes current.
TEST(AppStoreSend, PlaybackChangesReachTheObserversAndANewTrackItsLovedLookup)
{
    struct Step {
        const char* name;
        Action action;
        bool playbackChanges;
    };
    const Track local(ItemRef::local(Url::fromLocalPath("/music/Tape Loop.flac")), "Tape Loop", "Artist", "", 90);
    const Track library(ItemRef::library("i.kGoBXvZTqWJ"), "Harbour Lights", "Mira Vell", "Tidewater", 187);
    const std::vector<Step> steps = {
        {"a page opens", Action::Navigate{Route::NowPlaying{}}, false},
        {"a catalog song plays", Action::Play{{song("1"), song("2")}, 0, std::nullopt}, true},
        {"it pauses", Action::TogglePlayPause{}, true},
        {"it goes on", Action::TogglePlayPause{}, true},
        {"a local file plays", Action::Play{{local}, 0, std::nullopt}, true},
        {"a library song plays", Action::Play{{library}, 0, std::nullopt}, true},
        {"back to the first page", Action::Back{}, false},
    };
    StoreRig rig;
    rig.store->startAfterRestore();
    int heard = 0;
    rig.store->playbackObservers.push_back([&](const PlaybackState&) { ++heard; });
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int heardBefore = heard;
        rig.store->send(step.action);
        EXPECT_EQ(heard - heardBefore, step.playbackChanges ? 1 : 0);
    }
    // Tasks begin in the order they were launched: once this one runs, every lookup has begun.
    bool lookupsBegun = false;
    TaskHandle::launch([&](TaskHandle) -> QCoro::Task<> {
        lookupsBegun = true;
        co_return;
    });
    ASSERT_TRUE(waitUntil([&] { return lookupsBegun; }));
    EXPECT_EQ(rig.service->lovedLookups, (std::vector<std::string>{"Song 1", "Harbour Lights"}));
    // The engine's commands end before the store does.
    EXPECT_TRUE(
        waitUntil([&] { return rig.store->lastCompletedGeneration() == rig.store->state().playback.generation; }));
}

// Whatever the service reports that is neither a decision nor a refusal counts as denied.
TEST(AppStoreAuthorization, AnUnknownAuthorizationCountsAsDenied)
{
    StoreRig rig;
    rig.service->status = AuthStatus::unknown;
    rig.store->startAfterRestore();
    EXPECT_EQ(rig.store->state().auth, AuthStatus::denied);
}

// The provisional account key stands in only while no account is known: not when the last run's
// account is restored (it is not even asked for), nor when the library's key arrived meanwhile.
TEST(AppStoreAuthorization, TheProvisionalKeyNeverReplacesAnAccount)
{
    StoreRig restored;
    keepSnapshotOfLastAccount(restored);
    restored.service->key = lastAccount;
    restored.service->provisionalKey = "am-xx";
    restored.store->startAfterRestore();
    ASSERT_TRUE(waitUntil([&] { return restored.store->state().libraryLoaded; }));
    EXPECT_EQ(restored.service->provisionalKeyCalls, 0);
    EXPECT_EQ(restored.store->account(), std::optional<std::string>(lastAccount));

    StoreRig fresh;
    fresh.service->key = "am-us-0123456789ab";
    fresh.service->provisionalKey = "am-us";
    fresh.service->holdProvisionalKey = true;
    fresh.store->startAfterRestore();
    ASSERT_TRUE(waitUntil([&] { return fresh.store->account() == std::optional<std::string>("am-us-0123456789ab"); }));
    ASSERT_EQ(fresh.service->provisionalKeyCalls, 1);
    fresh.service->holdProvisionalKey = false;
    ASSERT_TRUE(waitUntil([&] { return fresh.service->provisionalKeysAnswered == 1; }));
    EXPECT_EQ(fresh.store->account(), std::optional<std::string>("am-us-0123456789ab"));
    EXPECT_EQ(QSettings().value("lastAccount").toString(), "am-us-0123456789ab");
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

} // namespace
} // namespace qf
