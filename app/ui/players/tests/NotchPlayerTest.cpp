/*
 * Tests the notch player controller against a recording store. Each test builds a NotchRig, which
 * holds Reduce Motion for its lifetime, and a controller over the rig's store. It sets the store's
 * state and passes the new playback to playbackChanged by hand. It then drives the panel with
 * enter, leave and mouse events it builds itself and checks the geometry, mask, band and card
 * visibility, progress, accessible text and the actions the store records. Animations are awaited
 * by pumping the event loop in waitUntil. The rig is always declared before the controller, so the
 * store exists when the controller is built and outlives it.
 */
#include "app/ui/frame/DisplayPreferences.h"
#include "app/ui/frame/IconButton.h"
#include "app/ui/players/NotchCard.h"
#include "app/ui/players/NotchPlayerController.h"
#include "app/ui/players/NotchPlayerView.h"
#include "app/ui/players/PlayingMark.h"
#include "app/ui/testing/RecordingStore.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Builds a state with one fixed current track in the given status; with no argument the track is
// playing.
AppState playing(PlaybackStatus status = PlaybackStatus::playing)
{
    AppState state;
    state.playback.current = Track(ItemRef::catalog("c1"), "Blue in Green", "Miles Davis", "Kind of Blue", 337);
    state.playback.status = status;
    return state;
}

// Pumps events in slices of up to 5 ms until the condition holds or 60 s pass. It checks once more
// at the end, so a condition met on the last pass still counts.
bool waitUntil(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(60000);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return condition();
}

// The point (180, 10) is the top centre of the 360-wide panel. It lies inside the collapsed band's
// mask, which spans x 148 to 212 and y 0 to 26.
void enter(QWidget& widget)
{
    QEnterEvent event(QPointF(180, 10), QPointF(180, 10), widget.mapToGlobal(QPointF(180, 10)));
    QCoreApplication::sendEvent(&widget, &event);
}

void leave(QWidget& widget)
{
    // A bare Leave event is enough here; unlike entering, it carries no position.
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
}

// Reduce Motion keeps the animations short and linear, and is put back afterwards.
struct NotchRig {
    NotchRig() { DisplayPreferences::overrideReduceMotion(true); }
    ~NotchRig() { DisplayPreferences::overrideReduceMotion(std::nullopt); }

    RecordingStore store;
};

// The notch player showing a playing track, counting its requests for the main window.
struct PlayingNotch {
    // The handler is connected before the first track is shown, so every request the controller
    // makes for the main window is counted.
    PlayingNotch()
    {
        QObject::connect(&notch, &NotchPlayerController::showMainRequested, [this] { ++mainWindowRequests; });
        rig.store.setState(playing());
        // The controller is told of the change directly; the panel's visibility follows
        // playbackChanged and not setState alone.
        notch.playbackChanged(rig.store.current.playback);
    }

    // Members are built in declaration order, so the rig and its store come before the controller
    // that keeps a reference to them.
    NotchRig rig;
    NotchPlayerController notch{rig.store};
    int mainWindowRequests = 0;
};

TEST(NotchPlayer, HangsBelowTheTopBarAtTheTopCentreOfThePrimaryScreen)
{
    NotchRig rig;
    NotchPlayerController notch(rig.store);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = QGuiApplication::primaryScreen()->geometry();
    // The panel is centred on the screen frame and hangs from the top of the available area. On a
    // 1440-wide frame at x 0, for example, it starts at x 720 - 180 = 540.
    EXPECT_EQ(notch.panel().geometry(),
              QRect(frame.x() + frame.width() / 2 - 180, available.top(), 360, NotchGeometry::cardHeight));
    EXPECT_FALSE(notch.model().geometry().hasNotch);
    EXPECT_TRUE(notch.screenObserver);
    EXPECT_TRUE(notch.panel().windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(notch.panel().windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(notch.panel().testAttribute(Qt::WA_ShowWithoutActivating));
    // Only the band takes the pointer; the rest of the panel lets clicks through.
    EXPECT_EQ(notch.panel().mask(), QRegion(148, 0, 64, 26));
}

TEST(NotchPlayer, PlacesItselfAgainWhenAScreenChangesShape)
{
    NotchRig rig;
    NotchPlayerController notch(rig.store);
    const QRect placed = notch.panel().geometry();
    QScreen* screen = QGuiApplication::primaryScreen();
    for (const auto change : {&QScreen::availableGeometryChanged, &QScreen::geometryChanged}) {
        // The panel is pushed 50 right and 60 down before each signal, so only a fresh placement
        // can bring it back to where it was.
        notch.panel().move(placed.topLeft() + QPoint(50, 60));
        // As the window system reports a top bar appearing or a new resolution.
        emit(screen->*change)(screen->geometry());
        EXPECT_EQ(notch.panel().geometry(), placed);
    }
}

TEST(NotchPlayer, ShowsWhileATrackIsCurrentAndOpensWhileThePointerIsOverIt)
{
    NotchRig rig;
    NotchPlayerController notch(rig.store);
    // With no current track, the panel starts hidden.
    EXPECT_FALSE(notch.panel().isVisible());

    rig.store.setState(playing());
    notch.playbackChanged(rig.store.current.playback);
    ASSERT_TRUE(notch.panel().isVisible());
    EXPECT_TRUE(notch.view().band().isVisible());
    EXPECT_FALSE(notch.view().card().isVisible());

    enter(notch.panel());
    // Expansion is set as soon as the pointer enters, well before the animation reaches full
    // progress.
    EXPECT_TRUE(notch.model().expanded());
    // The whole card keeps it open from the start of the animation.
    EXPECT_EQ(notch.panel().mask(), QRegion(0, 0, 360, 72));
    // Reduce Motion keeps this wait short; it ends once progress reaches 1, with the card shown
    // and the band hidden.
    ASSERT_TRUE(waitUntil([&] { return notch.panel().progress() == 1; }));
    EXPECT_FALSE(notch.view().band().isVisible());
    EXPECT_TRUE(notch.view().card().isVisible());
    EXPECT_EQ(notch.panel().mask(), QRegion(0, 0, 360, 72));

    leave(notch.panel());
    // Leaving closes the model at once, while the mask shrinks only after progress has run back to
    // 0.
    EXPECT_FALSE(notch.model().expanded());
    ASSERT_TRUE(waitUntil([&] { return notch.panel().progress() == 0; }));
    EXPECT_EQ(notch.panel().mask(), QRegion(148, 0, 64, 26));
    EXPECT_TRUE(notch.view().band().isVisible());
}

TEST(NotchPlayer, AStopWithTheCardOpenClosesItAndHidesThePanel)
{
    NotchRig rig;
    NotchPlayerController notch(rig.store);
    rig.store.setState(playing());
    notch.playbackChanged(rig.store.current.playback);
    enter(notch.panel());
    ASSERT_TRUE(notch.model().expanded());

    // An empty state has no current track, so it counts as stopped.
    rig.store.setState(AppState{});
    notch.playbackChanged(rig.store.current.playback);
    EXPECT_FALSE(notch.panel().isVisible());
    EXPECT_FALSE(notch.model().expanded());
    // Progress and mask are back at the closed values straight away, with no animation to wait
    // for.
    EXPECT_EQ(notch.panel().progress(), 0);
    EXPECT_EQ(notch.panel().mask(), QRegion(148, 0, 64, 26));
    EXPECT_EQ(notch.view().accessibleName(), "Not playing");

    // A new track brings back the closed band.
    rig.store.setState(playing());
    // The model stays closed here, so the new track shows only the band.
    notch.playbackChanged(rig.store.current.playback);
    EXPECT_TRUE(notch.panel().isVisible());
    EXPECT_FALSE(notch.model().expanded());
    EXPECT_TRUE(notch.view().band().isVisible());
}

TEST(NotchPlayer, TheCardPlaysPausesAndSkips)
{
    NotchRig rig;
    NotchPlayerController notch(rig.store);
    // A loading state that already has its track, so the title and names are checked before
    // playback has begun.
    rig.store.setState(playing(PlaybackStatus::loading));
    notch.playbackChanged(rig.store.current.playback);
    NotchPlayerView& view = notch.view();
    EXPECT_EQ(view.title(), "Blue in Green");
    EXPECT_EQ(view.accessibleName(), "Now playing Blue in Green by Miles Davis");
    // Loading counts as playing for the button, not for the mark.
    EXPECT_EQ(view.playPause().accessibleName(), "Pause");
    EXPECT_EQ(view.playPause().symbol(), "pause.fill");
    EXPECT_FALSE(view.mark().isPlaying());

    // The buttons are found by object name. The store records what they send, in order.
    view.findChild<IconButton*>(QStringLiteral("notch-play-pause"))->click();
    view.findChild<IconButton*>(QStringLiteral("notch-next"))->click();
    ASSERT_EQ(rig.store.sent.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<Action::TogglePlayPause>(rig.store.sent[0].value));
    EXPECT_TRUE(std::holds_alternative<Action::Next>(rig.store.sent[1].value));

    rig.store.setState(playing(PlaybackStatus::paused));
    // No playbackChanged call is made here: the button takes the new status from the store.
    EXPECT_EQ(view.playPause().accessibleName(), "Play");
    EXPECT_EQ(view.playPause().symbol(), "play.fill");
}

// The notch player may be all that is left on screen: a click on its card away from the buttons
// asks for the main window; a click on a button only does what the button does.
TEST(NotchPlayer, AClickOnTheCardAsksForTheMainWindow)
{
    PlayingNotch shown;
    NotchPlayerController& notch = shown.notch;
    const int& asked = shown.mainWindowRequests;
    enter(notch.panel());
    ASSERT_TRUE(waitUntil([&] { return notch.view().card().isVisible(); }));
    // Sends a left press and then a release at the widget's centre; the release carries no held
    // buttons.
    const auto click = [](QWidget& widget) {
        const QPointF centre = QRectF(widget.rect()).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, centre, widget.mapToGlobal(centre), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&widget, &event);
        }
    };

    click(notch.view().playPause());
    EXPECT_EQ(asked, 0);
    // The play/pause click reaches the store but asks for no main window.
    ASSERT_EQ(shown.rig.store.sent.size(), 1u);
    // The title, and the card around it.
    click(*notch.view().card().childAt(notch.view().card().rect().center()));
    EXPECT_EQ(asked, 1);
    click(notch.view().card());
    EXPECT_EQ(asked, 2);
    // Clicks on the title and on the card send no action to the store.
    EXPECT_EQ(shown.rig.store.sent.size(), 1u);

    // A press on the card let go of away from it is taken back, as with any button.
    QWidget& card = notch.view().card();
    const QPointF on = QRectF(card.rect()).center();
    // Twenty pixels below the card's bottom edge, so the release falls outside it.
    const QPointF off(on.x(), card.height() + 20);
    QMouseEvent press(QEvent::MouseButtonPress, on, card.mapToGlobal(on), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&card, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, off, card.mapToGlobal(off), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&card, &release);
    EXPECT_EQ(asked, 2);
}

// The way back to the main window is named where the pointer and a screen reader find it, and a
// screen reader can take it.
TEST(NotchPlayer, TheWayBackToTheMainWindowIsNamedAndCanBePressed)
{
    PlayingNotch shown;
    NotchPlayerController& notch = shown.notch;
    const int& asked = shown.mainWindowRequests;
    QWidget& card = notch.view().card();
    EXPECT_EQ(card.toolTip(), QStringLiteral("Show the main window"));
    // Tool tips are only shown on inactive windows with this attribute set.
    EXPECT_TRUE(notch.panel().testAttribute(Qt::WA_AlwaysShowToolTips)) << "the panel is never active";
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&card);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Button);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Show the main window"));
    QAccessibleActionInterface* actions = element->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Presses the card the way a screen reader would, through its accessible press action.
    actions->doAction(QAccessibleActionInterface::pressAction());
    // This is polled rather than checked at once, so a request delivered through the event loop is
    // still counted.
    EXPECT_TRUE(waitUntil([&] { return asked == 1; }));
    // Its buttons stay elements of their own inside it.
    const auto named = [&](const QString& name) {
        // Only the card's direct accessible children are searched.
        for (int i = 0; i < element->childCount(); ++i)
            if (element->child(i)->text(QAccessible::Name) == name)
                return true;
        return false;
    };
    EXPECT_TRUE(named(QStringLiteral("Pause")));
    EXPECT_TRUE(named(QStringLiteral("Next")));
}

TEST(NotchPlayer, ThePlayingMarkMovesOnlyWhilePlayingShownAndMotionIsAllowed)
{
    NotchRig rig;
    // Motion is allowed after the rig has been built; the rig's destructor still restores the
    // platform setting at the end.
    DisplayPreferences::overrideReduceMotion(false);
    NotchPlayerController notch(rig.store);
    rig.store.setState(playing());
    notch.playbackChanged(rig.store.current.playback);
    PlayingMark& mark = notch.view().mark();
    EXPECT_TRUE(mark.isPlaying());
    EXPECT_TRUE(mark.isAnimating());

    rig.store.setState(playing(PlaybackStatus::paused));
    // A paused track stops the mark without any playbackChanged call.
    EXPECT_FALSE(mark.isAnimating());

    DisplayPreferences::overrideReduceMotion(true);
    rig.store.setState(playing());
    EXPECT_TRUE(mark.isPlaying());
    // With Reduce Motion back on, the mark still shows playing but stays still.
    EXPECT_FALSE(mark.isAnimating());
}

TEST(NotchPlayer, KeepsItsPlaceAcrossPlaybackChangesAndHasNoTitleBar)
{
    NotchRig rig;
    NotchPlayerController notch(rig.store);
    rig.store.setState(playing());
    notch.playbackChanged(rig.store.state().playback);
    ASSERT_TRUE(notch.panel().isVisible());
    EXPECT_TRUE(notch.panel().windowFlags().testFlag(Qt::FramelessWindowHint));
    const QRect geometry = notch.panel().geometry();
    const QRect frame = notch.panel().frameGeometry();
    for (int change = 0; change < 20; ++change) {
        // Even changes pause the track and odd ones resume it, twenty switches in all.
        rig.store.setState(playing(change % 2 == 0 ? PlaybackStatus::paused : PlaybackStatus::playing));
        notch.playbackChanged(rig.store.state().playback);
        // Events are processed after each change, so any move or resize the panel posts has taken
        // effect before the check.
        QCoreApplication::processEvents();
        ASSERT_EQ(notch.panel().geometry(), geometry) << "after change " << change;
        // An unchanged frame geometry also shows that no window frame was added around the panel.
        ASSERT_EQ(notch.panel().frameGeometry(), frame) << "after change " << change;
    }
}

} // namespace
} // namespace qf
