/*
 * Tests RootView as a view of the store. Its status text follows loading, the restored library and
 * notices. Its song list has one row per song, written title — artist. Activating a row makes that
 * song the current track.
 */
#include "app/ui/frame/RootView.h"
#include "app/store/tests/StoreFakes.h"

#include <QListView>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(RootView, ListsTheLibraryAndPlaysTheActivatedSong)
{
    test::StoreRig rig;
    RootView view(*rig.store);
    EXPECT_EQ(view.statusText(), "Loading your library…");
    EXPECT_EQ(view.songList().model()->rowCount(), 0);

    Snapshot snapshot;
    snapshot.account = "am-us";
    snapshot.library.songs = {test::song("1"), test::song("2"), test::song("3")};
    rig.store->send(Action::Restored{snapshot});
    EXPECT_EQ(view.statusText(), "3 songs");
    const QAbstractItemModel& model = *view.songList().model();
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "Song 2 — Artist");

    // Activating row 1 must start the second song.
    emit view.songList().activated(model.index(1, 0));
    ASSERT_TRUE(rig.store->state().playback.current);
    EXPECT_EQ(rig.store->state().playback.current->title(), "Song 2");

    rig.store->send(Action::ShowNotice{"Something went wrong."});
    // A notice replaces the song count in the status text.
    EXPECT_EQ(view.statusText(), "Something went wrong.");
}

} // namespace
} // namespace qf
