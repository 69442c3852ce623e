/*
 * Tests the plain mini player view and its controller: the shown track and button names, the
 * actions the buttons send, the options menu, and the close button's delayed closed signal. They
 * also cover the first placement near the top right, reopening at a saved frame, a steady frame
 * across playback changes, and pulling a frame saved off the screen back inside it. Most tests
 * clear the saved frame setting first, so an earlier run does not decide placement.
 */
#include "app/skin/SkinLibrary.h"
#include "app/store/tests/StoreFakes.h"
#include "app/ui/frame/IconButton.h"
#include "app/ui/players/MiniPlayerController.h"
#include "app/ui/players/MiniPlayerView.h"
#include "app/ui/testing/RecordingStore.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSettings>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Collects the action texts in order, with a separator appearing as an empty string.
QStringList titles(const QMenu& menu)
{
    QStringList titles;
    for (const QAction* action : menu.actions()) {
        titles << action->text();
    }
    return titles;
}

// A skin library without a kept copy, in the test's own folder.
struct PlainSkins {
    test::TempDir scratch;
    // Nothing is written to this path, so the library starts without a kept skin and the plain
    // face is used.
    SkinLibrary library{QString::fromStdString((scratch.path() / "skin.wsz").string()), [](const QString&) {}};
};

TEST(MiniPlayerView, ShowsWhatPlaysAndControlsIt)
{
    RecordingStore store;
    PlainSkins skins;
    MiniPlayerView view(store, skins.library);
    EXPECT_EQ(view.title(), "Not playing");
    // With no track, the artist line holds a single space rather than being empty.
    EXPECT_EQ(view.artist(), " ");
    EXPECT_EQ(view.playPause().accessibleName(), "Play");
    EXPECT_EQ(view.accessibleName(), "Not playing");

    AppState state;
    state.playback.current = test::song("7");
    // Loading already counts as playing for the button, which names Pause and shows the pause
    // symbol.
    state.playback.status = PlaybackStatus::loading;
    store.setState(state);
    EXPECT_EQ(view.title(), "Song 7");
    EXPECT_EQ(view.artist(), "Artist");
    EXPECT_EQ(view.playPause().accessibleName(), "Pause");
    EXPECT_EQ(view.playPause().symbol(), "pause.fill");

    // The buttons are found by object name, so renaming one breaks this lookup.
    for (const char* identifier : {"mini-previous", "mini-play-pause", "mini-next"}) {
        view.findChild<IconButton*>(QString::fromLatin1(identifier))->click();
    }
    // One action per click, in click order.
    ASSERT_EQ(store.sent.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<Action::Previous>(store.sent[0].value));
    EXPECT_TRUE(std::holds_alternative<Action::TogglePlayPause>(store.sent[1].value));
    EXPECT_TRUE(std::holds_alternative<Action::Next>(store.sent[2].value));

    // Without a skin in use there is no plain style to go back to; the main window is always there.
    emit view.options().aboutToShow();
    EXPECT_EQ(titles(view.options()), (QStringList{"Load Winamp Skin…", "", "Show Quillfern"}));
}

TEST(MiniPlayer, LeadsBackToTheMainWindowAndTellsWhenItIsClosed)
{
    test::StoreRig rig;
    PlainSkins skins;
    QSettings().remove(QStringLiteral("WindowFrames/MiniPlayer"));
    MiniPlayerController mini(*rig.store, skins.library);
    int mainAsked = 0;
    int closed = 0;
    QObject::connect(&mini, &MiniPlayerController::showMainRequested, [&] { ++mainAsked; });
    QObject::connect(&mini, &MiniPlayerController::closed, [&] { ++closed; });
    mini.toggle();

    // Emitting aboutToShow fills the menu as it would before opening, and the last action leads to
    // the main window.
    emit mini.plain().options().aboutToShow();
    mini.plain().options().actions().back()->trigger();
    EXPECT_EQ(mainAsked, 1);

    IconButton& close = mini.plain().closeButton();
    EXPECT_EQ(close.accessibleName(), "Close");
    close.click();
    EXPECT_FALSE(mini.panel().isVisible());
    // Told in a later pass, once the panel has gone; hiding it from a menu is no closing.
    EXPECT_EQ(closed, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 1);
    // Opening and hiding through toggle must not count as a close.
    mini.toggle();
    mini.toggle();
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 1);
}

TEST(MiniPlayer, FirstOpensNearTheTopRightWithoutTakingTheFocusAndTogglesAfterwards)
{
    test::StoreRig rig;
    PlainSkins skins;
    QSettings().remove(QStringLiteral("WindowFrames/MiniPlayer"));
    MiniPlayerController mini(*rig.store, skins.library);
    EXPECT_FALSE(mini.panel().isVisible());
    EXPECT_EQ(mini.panel().windowTitle(), "Mini Player");
    EXPECT_TRUE(mini.panel().windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(mini.panel().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(mini.panel().windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(mini.panel().testAttribute(Qt::WA_ShowWithoutActivating));

    mini.toggle();
    EXPECT_TRUE(mini.panel().isVisible());
    EXPECT_EQ(mini.panel().size(), QSize(MiniPlayerController::width, MiniPlayerController::height));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Its bottom-left corner 360 from the right and 110 below the top; the title bar sits above.
    const QRect content = mini.panel().geometry();
    // Example: on an available area 1920 wide starting at 0, the left edge is at 1560 and the
    // bottom row at 109.
    EXPECT_EQ(content.left(), available.x() + available.width() - 360);
    EXPECT_EQ(content.bottom() + 1, available.top() + 110);

    rig.store->send(Action::Play{{test::song("1")}, 0, std::nullopt});
    EXPECT_EQ(mini.plain().title(), "Song 1");

    mini.toggle();
    EXPECT_FALSE(mini.panel().isVisible());
}

TEST(MiniPlayer, ReopensAtItsSavedFrame)
{
    test::StoreRig rig;
    PlainSkins skins;
    QSettings().remove(QStringLiteral("WindowFrames/MiniPlayer"));
    QPoint moved;
    {
        MiniPlayerController mini(*rig.store, skins.library);
        mini.toggle();
        mini.panel().move(mini.panel().pos() + QPoint(-40, 30));
        moved = mini.panel().pos();
        mini.toggle();
    }
    // The position moved under the first controller is the one a new controller opens at.
    MiniPlayerController again(*rig.store, skins.library);
    again.toggle();
    EXPECT_EQ(again.panel().pos(), moved);
}

TEST(MiniPlayer, StaysWhereItIsAcrossPlaybackChangesWithNoTitleBar)
{
    test::StoreRig rig;
    PlainSkins skins;
    QSettings().remove(QStringLiteral("WindowFrames/MiniPlayer"));
    MiniPlayerController mini(*rig.store, skins.library);
    EXPECT_TRUE(mini.panel().windowFlags().testFlag(Qt::FramelessWindowHint));
    mini.toggle();
    const QRect geometry = mini.panel().geometry();
    const QRect frame = mini.panel().frameGeometry();
    EXPECT_EQ(geometry.size(), QSize(MiniPlayerController::width, MiniPlayerController::height));
    // Twenty plays of different songs, and the ASSERT stops the test at the first change that
    // moves the panel.
    for (int change = 0; change < 20; ++change) {
        rig.store->send(Action::Play{{test::song(std::to_string(change))}, 0, std::nullopt});
        mini.refresh();
        QCoreApplication::processEvents();
        // Both the content rectangle and the outer frame are checked, so a resize or a title bar
        // appearing would show here.
        ASSERT_EQ(mini.panel().geometry(), geometry) << "after change " << change;
        ASSERT_EQ(mini.panel().frameGeometry(), frame) << "after change " << change;
    }
}

TEST(MiniPlayer, AFrameSavedOffTheScreenReopensInsideIt)
{
    test::StoreRig rig;
    PlainSkins skins;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The 550 by 232 frame lies right of the available area and far below it.
    QSettings().setValue(QStringLiteral("WindowFrames/MiniPlayer"),
                         QRect(available.right() - 100, available.bottom() + 400, 550, 232));
    MiniPlayerController mini(*rig.store, skins.library);
    mini.toggle();
    EXPECT_TRUE(available.contains(mini.panel().geometry())) << mini.panel().x() << "," << mini.panel().y();
    // The frame is moved in only as far as needed, so its right and bottom edges meet the area's.
    EXPECT_EQ(mini.panel().geometry().right(), available.right());
    EXPECT_EQ(mini.panel().geometry().bottom(), available.bottom());
}

} // namespace
} // namespace qf
