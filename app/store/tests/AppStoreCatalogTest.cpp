#include "app/store/tests/StoreFakes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qf {
namespace {

using test::song;
using test::songs;
using test::StoreRig;
using test::waitUntil;

// Go to Album and Go to Artist from the song table: the page of what the catalog found, with its
// songs loaded, or a notice naming the song when it found nothing. The found collections carry
// texts and artwork, so a lookup's result destroyed twice fails under the sanitizers.
TEST(AppStoreCatalog, GoToAlbumAndGoToArtistOpenTheFoundPageOrSayWhatWasNotFound)
{
    struct Case {
        const char* name;
        Track track;
        bool album;
        // The page's title, or none when a notice is expected.
        std::optional<std::string> page;
        std::string notice;
    };
    const Track catalog(ItemRef::catalog("1440857781"), "Amber Ribbon", "Lantern Choir", "Amber", 201);
    const Track library(ItemRef::library("i.kGoBXvZTqWJ"), "Harbour Lights", "Mira Vell", "Tidewater", 187);
    const Track single(ItemRef::catalog("1440857990"), "Loose Single", "Mira Vell", "", 160);
    const Track unknown(ItemRef::library("i.a0000000"), "Field Recording", "", "", 60);
    const std::vector<Case> cases = {
        {"album of a catalog song", catalog, true, "Amber", ""},
        {"artist of a catalog song", catalog, false, "Lantern Choir", ""},
        {"album of a library song", library, true, "Tidewater", ""},
        {"artist of a library song", library, false, "Mira Vell", ""},
        {"album of a song with no album", single, true, std::nullopt, "The album of Loose Single could not be found."},
        {"artist of a song with no album", single, false, "Mira Vell", ""},
        {"artist of a song with no artist", unknown, false, std::nullopt,
         "The artist of Field Recording could not be found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreRig rig;
        rig.service->collectionSongs = songs(3);
        if (c.album) {
            rig.store->goToAlbum(c.track);
        } else {
            rig.store->goToArtist(c.track);
        }
        ASSERT_TRUE(waitUntil([&] {
            return rig.store->state().notice ||
                   std::holds_alternative<Route::Collection>(rig.store->state().route.value);
        }));
        EXPECT_EQ(rig.service->lookups,
                  std::vector<std::string>{(c.album ? "album " : "artist ") + std::string(c.track.title())});
        if (!c.page) {
            EXPECT_EQ(rig.store->state().notice, c.notice);
            EXPECT_TRUE(std::holds_alternative<Route::Home>(rig.store->state().route.value));
            continue;
        }
        EXPECT_FALSE(rig.store->state().notice);
        const Collection& page = std::get<Route::Collection>(rig.store->state().route.value).collection;
        EXPECT_EQ(page.title(), *c.page);
        EXPECT_EQ(page.kind(), c.album ? ItemKind::album : ItemKind::artist);
        ASSERT_TRUE(page.artwork());
        EXPECT_TRUE(waitUntil([&] { return rig.store->state().collectionTracks->contains(page.ref()); }));
        EXPECT_EQ(rig.store->state().collectionTracks->at(page.ref()), songs(3));
    }
}

// A collection whose songs could not be loaded keeps why, so its page says so with Retry instead of
// calling the collection empty; Retry loads it again.
TEST(AppStoreCatalog, AFailedCollectionKeepsItsReasonUntilRetryLoadsIt)
{
    StoreRig rig;
    rig.store->send(Action::AuthChanged{AuthStatus::authorized});
    rig.service->failTracks = true;
    rig.service->collectionSongs = songs(4);
    const Collection album(ItemRef::catalog("1440857781"), ItemKind::album, "Amber", "Lantern Choir");
    rig.store->send(Action::Navigate{Route::Collection{album}});
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().collectionFailures.contains(album.ref()); }));
    EXPECT_EQ(rig.store->state().collectionFailures.at(album.ref()), "The server answered 503.");
    EXPECT_FALSE(rig.store->state().collectionTracks->contains(album.ref()));

    rig.service->failTracks = false;
    rig.store->send(Action::Retry{});
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().collectionTracks->contains(album.ref()); }));
    EXPECT_EQ(rig.store->state().collectionTracks->at(album.ref()), songs(4));
    EXPECT_FALSE(rig.store->state().collectionFailures.contains(album.ref()));
}

// A catalog search that failed says why instead of counting 0 results.
TEST(AppStoreCatalog, AFailedSearchKeepsItsReasonAndNoResults)
{
    StoreRig rig;
    rig.service->failSearch = true;
    rig.store->send(Action::SearchChanged{"amber"});
    ASSERT_TRUE(waitUntil([&] { return !rig.store->state().search.catalogPending; }));
    EXPECT_EQ(rig.store->state().search.catalogFailure, "The catalog search timed out.");
    EXPECT_TRUE(rig.store->state().search.catalogSongs.empty());
}

// The results of a search that a newer one replaced while it waited for the catalog are dropped,
// not sent.
TEST(AppStoreCatalog, ASearchReplacedWhileItWaitsForTheCatalogSendsNothing)
{
    StoreRig rig(true);
    std::vector<std::string> resultsFor;
    QObject::connect(rig.store.get(), &AppStore::received, [&](const Action& action) {
        if (const auto* results = std::get_if<Action::CatalogResults>(&action.value)) {
            resultsFor.push_back(results->query);
        }
    });
    rig.service->holdSearch = true;
    rig.store->send(Action::SearchChanged{"amber"});
    ASSERT_TRUE(waitUntil([&] { return rig.sleeps.sleeping.size() == 1; }));
    rig.sleeps.endAll();
    ASSERT_TRUE(waitUntil([&] { return rig.service->searches.size() == 1; }));
    rig.store->send(Action::SearchChanged{"amber ribbon"});
    ASSERT_TRUE(waitUntil([&] { return rig.sleeps.sleeping.size() == 1; }));
    rig.service->holdSearch = false;
    rig.sleeps.endAll();
    // Each answer goes on to its action, or to nothing, before the next event.
    ASSERT_TRUE(waitUntil([&] { return rig.service->searchesAnswered == 2; }));
    EXPECT_EQ(resultsFor, std::vector<std::string>{"amber ribbon"});
}

} // namespace
} // namespace qf
