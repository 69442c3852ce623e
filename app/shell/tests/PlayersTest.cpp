/*
 * Tests the mini player and notch player controllers against a store rig, plus the rows of the
 * shortcuts panel. The mini player toggles a panel at its fixed size and shows the current track
 * as title — artist after refresh. It saves its frame under a settings key, so each mini test
 * clears that key first. The notch player follows playbackChanged alone and is shown only while a
 * track is current.
 */
#include "app/shell/ShortcutsPanel.h"
#include "app/store/tests/StoreFakes.h"
#include "app/ui/frame/FrameAutosave.h"
#include "app/ui/players/MiniPlayerController.h"
#include "app/ui/players/NotchPlayerController.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(MiniPlayer, TogglesItsPanelAndShowsWhatPlays)
{
    test::StoreRig rig;
    // Clearing the saved frame makes the size check below see the default size, not a frame left
    // by an earlier run.
    QSettings().remove(QStringLiteral("WindowFrames/MiniPlayer"));
    MiniPlayerController mini(*rig.store);
    EXPECT_FALSE(mini.panel().isVisible());

    mini.toggle();
    EXPECT_TRUE(mini.panel().isVisible());
    EXPECT_EQ(mini.panel().size(), QSize(MiniPlayerController::width, MiniPlayerController::height));
    EXPECT_EQ(mini.text(), "Not Playing");

    rig.store->send(Action::Play{{test::song("1")}, 0, std::nullopt});
    // refresh is called after the action so the text reflects the new current track.
    mini.refresh();
    const Track& current = *rig.store->state().playback.current;
    EXPECT_EQ(mini.text().toStdString(), current.title() + " — " + current.artist());

    mini.toggle();
    EXPECT_FALSE(mini.panel().isVisible());
}

TEST(MiniPlayer, ReopensAtItsSavedFrame)
{
    test::StoreRig rig;
    QSettings().remove(QStringLiteral("WindowFrames/MiniPlayer"));
    QPoint moved;
    {
        MiniPlayerController mini(*rig.store);
        mini.toggle();
        // Moves the panel by (-40, 30) from where it opened. The frame must then survive both the
        // hide and the controller's destruction at the end of the block.
        mini.panel().move(mini.panel().pos() + QPoint(-40, 30));
        moved = mini.panel().pos();
        mini.toggle();
    }
    MiniPlayerController again(*rig.store);
    again.toggle();
    // A new controller reading the same settings key reopens at the moved position.
    EXPECT_EQ(again.panel().pos(), moved);
}

TEST(NotchPlayer, ShowsWhileThereIsACurrentTrack)
{
    test::StoreRig rig;
    NotchPlayerController notch(*rig.store);
    EXPECT_FALSE(notch.panel().isVisible());
    EXPECT_TRUE(notch.screenObserver);
    // The panel never takes keyboard focus, so showing it leaves focus in the window being used.
    EXPECT_TRUE(notch.panel().windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));

    PlaybackState playing;
    playing.current = test::song("1");
    notch.playbackChanged(playing);
    EXPECT_TRUE(notch.panel().isVisible());

    notch.playbackChanged(PlaybackState{});
    EXPECT_FALSE(notch.panel().isVisible());
    // Even while hidden, the panel's text falls back to Not Playing.
    EXPECT_EQ(notch.text(), "Not Playing");
}

TEST(ShortcutsPanel, ListsTheRealKeysOfMenusAndKeyMonitor)
{
    const auto rows = ShortcutsPanel::rows();
    const auto find = [&](const QString& action) {
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.first == action; });
        // An empty string means no row names the action, which the test expects for About because
        // it has no key.
        return found == rows.end() ? QString() : found->second;
    };
    EXPECT_EQ(find("Play / Pause"), "Space");
    EXPECT_EQ(find("Shuffle"), "Ctrl+Shift+S");
    EXPECT_EQ(find("Main Window"), "Ctrl+Alt+0");
    // Q has no menu item; it comes from the key monitor's single-key rule.
    EXPECT_EQ(find("Now Playing"), "Q");
    EXPECT_EQ(find("About Quillfern"), QString());
}

} // namespace
} // namespace qf
