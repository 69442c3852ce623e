#include "app/store/tests/StoreFakes.h"

#include "core/LibraryReducer.h"
#include "core/SnapshotStore.h"

#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace qf {
namespace {

using test::keepSnapshotOfLastAccount;
using test::lastAccount;
using test::song;
using test::songs;
using test::spin;
using test::StoreRig;
using test::waitUntil;

// The bytes a file holds now.
std::string fileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Starts the last account's store offline: its library fails to load while Home loads, so the
// state looks worth saving, and the load's retry waits. Returns once it waits.
void startWithTheLibraryFailing(StoreRig& rig)
{
    rig.service->key = lastAccount;
    rig.service->failLibrary = true;
    rig.service->home.recentlyPlayed =
        std::vector<Collection>{Collection(ItemRef::catalog("a.1"), ItemKind::album, "Recent", "Artist")};
    rig.store->startAfterRestore();
    ASSERT_TRUE(waitUntil([&] {
        return rig.service->libraryLoads == 1 && rig.store->state().libraryLoad.failure &&
               !rig.store->state().home.recentlyPlayed.empty() && !rig.sleeps.sleeping.empty();
    }));
}

// Lets the library load on a retry, and waits until the library it loaded has been saved.
void retryUntilTheLoadedLibraryIsSaved(StoreRig& rig, const std::filesystem::path& file)
{
    rig.service->failLibrary = false;
    rig.store->send(Action::Retry{});
    ASSERT_TRUE(waitUntil([&] {
        rig.sleeps.endAll();
        const std::optional<Snapshot> saved = SnapshotStore::read(file, lastAccount, rig.now);
        return saved && saved->library.songs.size() == 2;
    })) << "the library that loaded was not saved";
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
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(file); }));
    const auto snapshot = SnapshotStore::read(file, "am-us", rig.now);
    ASSERT_TRUE(snapshot);
    ASSERT_EQ(snapshot->library.songs.size(), 1u);
    EXPECT_EQ(snapshot->library.songs[0].title(), "Song late");
}

// After a relaunch the desktop's controls show the restored track as the window does: paused,
// where it stood.
TEST(AppStoreSnapshots, ARestoredTrackIsPublishedOnceTheStoreStarts)
{
    StoreRig rig;
    QSettings().remove("lastAccount");
    Snapshot snapshot;
    snapshot.nowPlaying = song("amber");
    snapshot.elapsed = 42;
    rig.store->send(Action::Restored{std::move(snapshot)});
    EXPECT_FALSE(rig.center.info) << "nothing reaches the desktop before the store starts";

    rig.store->startAfterRestore();
    ASSERT_TRUE(rig.center.info);
    EXPECT_EQ(rig.center.info->title, QStringLiteral("Song amber"));
    EXPECT_EQ(rig.center.info->duration, 180);
    EXPECT_EQ(rig.center.info->elapsed, 42);
    EXPECT_EQ(rig.center.state, NowPlayingPlaybackState::paused);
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

// A library that loads empty is what the account holds now: it is saved, so the next launch does not
// bring the last run's songs back.
TEST(AppStoreSnapshots, ALibraryThatLoadsEmptyIsSavedEmpty)
{
    StoreRig rig;
    rig.service->status = AuthStatus::notDetermined; // no library load from the service
    QSettings().setValue("lastAccount", lastAccount);
    Snapshot saved;
    saved.account = lastAccount;
    saved.savedAt = rig.now;
    saved.library.songs = songs(40);
    const std::filesystem::path file = *AppStore::snapshotURL(lastAccount, rig.folder);
    SnapshotStore::write(saved, file);
    rig.store->send(Action::Restored{saved});
    rig.store->startAfterRestore();
    ASSERT_EQ(rig.store->account(), std::optional<std::string>(lastAccount));

    rig.store->send(Action::LibraryLoaded{Library{}});
    rig.store->saveNow();
    const auto savedEmpty = [&] {
        const std::optional<Snapshot> read = SnapshotStore::read(file, lastAccount, rig.now);
        return read && read->library.songs.empty();
    };
    ASSERT_TRUE(waitUntil(savedEmpty, 60000)) << "the last run's songs were kept";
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
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(current); }));
    EXPECT_FALSE(std::filesystem::exists(previous));
}

// Every launch's library load switches to the account that is already current: its snapshot, the
// one the next launch restores, stays.
TEST(AppStoreSnapshots, SwitchingToTheCurrentAccountKeepsItsSnapshot)
{
    StoreRig rig(true);
    const std::filesystem::path file = keepSnapshotOfLastAccount(rig);
    rig.service->key = lastAccount;
    rig.store->startAfterRestore();
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().libraryLoaded; }));
    EXPECT_EQ(QSettings().value("lastAccount").toString(), lastAccount);
    // The store's end waits for the writer's queue, where a removal would be, and no save of its
    // own has come: the debounce never ended.
    rig.sleeps.endAll();
    rig.store.reset();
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
            unreadable = fileBytes(file);
            unreadable.resize(unreadable.size() / 2);
        }
        std::filesystem::create_directories(rig.folder);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << unreadable;
        ASSERT_FALSE(SnapshotStore::read(file, lastAccount, rig.now));

        startWithTheLibraryFailing(rig);
        if (HasFatalFailure()) {
            return;
        }
        rig.sleeps.endAll();
        spin(300);
        EXPECT_EQ(fileBytes(file), unreadable);
        rig.store->saveNow();
        EXPECT_EQ(fileBytes(file), unreadable);
    }

    StoreRig rig(true);
    QSettings().setValue("lastAccount", lastAccount);
    const std::filesystem::path file = *AppStore::snapshotURL(lastAccount, rig.folder);
    rig.service->key = lastAccount;
    rig.service->failLibrary = true;
    rig.store->startAfterRestore();
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().libraryLoad.failure.has_value(); }));
    retryUntilTheLoadedLibraryIsSaved(rig, file);
}

std::uint64_t bigEndian(const std::string& bytes, std::size_t at, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

enum class Damage { brokenReference, referenceOutOfRange, cycle };

// Points the fourth reference of the property list's array of `count` elements elsewhere: at a
// text, past the last object, or at the array itself.
void damageList(std::string& bytes, std::uint64_t count, Damage damage)
{
    const std::size_t trailer = bytes.size() - 32;
    const std::size_t offsetSize = static_cast<std::uint8_t>(bytes[trailer + 6]);
    const std::size_t refSize = static_cast<std::uint8_t>(bytes[trailer + 7]);
    const std::uint64_t objects = bigEndian(bytes, trailer + 8, 8);
    const std::uint64_t table = bigEndian(bytes, trailer + 24, 8);
    const auto offsetOf = [&](std::uint64_t object) {
        return bigEndian(bytes, table + object * offsetSize, offsetSize);
    };
    std::optional<std::uint64_t> text;
    for (std::uint64_t object = 0; object < objects && !text; ++object) {
        if ((static_cast<std::uint8_t>(bytes[offsetOf(object)]) & 0xF0) == 0x50) {
            text = object;
        }
    }
    ASSERT_TRUE(text);
    for (std::uint64_t object = 0; object < objects; ++object) {
        const std::size_t at = offsetOf(object);
        if (static_cast<std::uint8_t>(bytes[at]) != 0xAF) {
            continue;
        }
        const std::size_t size = std::size_t{1} << (static_cast<std::uint8_t>(bytes[at + 1]) & 0x0F);
        if (bigEndian(bytes, at + 2, size) != count) {
            continue;
        }
        const std::uint64_t target = damage == Damage::brokenReference       ? *text
                                     : damage == Damage::referenceOutOfRange ? objects + 5
                                                                             : object;
        const std::size_t reference = at + 2 + size + 3 * refSize;
        for (std::size_t i = 0; i < refSize; ++i) {
            bytes[reference + i] = static_cast<char>(target >> (8 * (refSize - 1 - i)) & 0xFF);
        }
        return;
    }
    FAIL() << "no array of " << count << " elements";
}

// A snapshot whose songs do not read is kept byte for byte, and the user told so, while the
// library does not load: neither the save after Home nor the one at quit writes what did read in
// its place. The library's next load is saved.
TEST(AppStoreSnapshots, ASavedLibraryThatDoesNotReadWholeIsKeptUntilALoadSucceeds)
{
    for (const Damage damage : {Damage::brokenReference, Damage::referenceOutOfRange, Damage::cycle}) {
        SCOPED_TRACE(static_cast<int>(damage));
        StoreRig rig(true);
        QSettings().setValue("lastAccount", lastAccount);
        const std::filesystem::path file = *AppStore::snapshotURL(lastAccount, rig.folder);
        Snapshot whole;
        whole.account = lastAccount;
        whole.savedAt = rig.now;
        whole.library.songs = songs(40);
        whole.library.playlists = {Collection(ItemRef::library("p.1"), ItemKind::playlist, "Mix", "Playlist")};
        SnapshotStore::write(whole, file);
        std::string damaged = fileBytes(file);
        damageList(damaged, 40, damage);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;

        // As the launch reads it: the outline first, then the long lists, which do not decode.
        std::optional<SnapshotStore::StagedRead> staged = SnapshotStore::StagedRead::open(file, lastAccount, rig.now);
        ASSERT_TRUE(staged);
        rig.store->send(Action::Restored{staged->outline(), staged->songCount()});
        std::optional<Library> longLists = staged->readLongLists();
        ASSERT_FALSE(longLists);
        rig.store->send(Action::LibraryRestored{std::move(longLists)});
        EXPECT_EQ(rig.store->state().notice, std::string(LibraryReducer::savedLibraryUnreadableNotice));

        startWithTheLibraryFailing(rig);
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(rig.store->state().notice);
        EXPECT_NE(rig.store->state().notice->find(LibraryReducer::savedLibraryUnreadableNotice), std::string::npos)
            << *rig.store->state().notice;
        rig.sleeps.endAll();
        spin(300);
        EXPECT_EQ(fileBytes(file), damaged);
        rig.store->saveNow();
        EXPECT_EQ(fileBytes(file), damaged);

        retryUntilTheLoadedLibraryIsSaved(rig, file);
    }
}

} // namespace
} // namespace qf
