/*
 * Tests the transport bar against a RecordingStore: each case sets a state, calls refresh and
 * checks the summary's texts, which controls are enabled, the heart, the play/pause symbol and
 * spinner, and the artwork. Other tests click controls or send pointer events and read back the
 * actions the store recorded or the stagings it was asked for. The heart test checks that its
 * playlist menu is built once, kept, and acts on whichever track is current when used.
 * LoadingSpinner and RoutePicker are tested alone, RoutePicker through three functions it is given
 * for listing devices, reading the chosen one and choosing.
 */
#include "app/ui/transport/TransportBar.h"
#include "app/ui/frame/ArtworkView.h"
#include "app/ui/frame/DisplayPreferences.h"
#include "app/ui/frame/IconButton.h"
#include "app/ui/testing/RecordingStore.h"
#include "app/ui/transport/HeartButton.h"
#include "app/ui/transport/LoadingSpinner.h"
#include "app/ui/transport/NowPlayingSummary.h"
#include "app/ui/transport/PlayPauseButton.h"
#include "app/ui/transport/ProgressLine.h"
#include "app/ui/transport/RoutePicker.h"
#include "core/Url.h"

#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>

#include <variant>

namespace qf {
namespace {

Track catalogSong()
{
    return Track(ItemRef::catalog("c1"), "Northern Lights", "Aurora Quartet", "Polar", 200,
                 ArtworkRef("http://127.0.0.1:9/{w}x{h}.jpg", 0x203040, std::nullopt));
}

Track localSong()
{
    return Track(ItemRef::local(Url::fromLocalPath("/music/tone.flac")), "Tone", "Generator", "Tones", 30);
}

Track librarySong()
{
    return Track(ItemRef::library("i.l1"), "Library Song", "Library Artist", "Library Album", 120);
}

// The position is left at its default; only the track and status matter to these tests.
AppState playing(std::optional<Track> track, PlaybackStatus status)
{
    AppState state;
    state.playback.current = std::move(track);
    state.playback.status = status;
    return state;
}

// True when the action holds the alternative Case, for checks that need none of its fields.
template <typename Case> bool isCase(const Action& action)
{
    return std::holds_alternative<Case>(action.value);
}

class TransportBarTest : public ::testing::Test {
protected:
    void show(AppState state)
    {
        store.setState(std::move(state));
        bar.refresh();
    }

    RecordingStore store;
    TransportBar bar{store};
};

TEST_F(TransportBarTest, ShowsThePlaybackStateInTextsEnabledStatesHeartAndSpinner)
{
    const struct {
        const char* name;
        std::optional<Track> track;
        PlaybackStatus status;
        const char* title;
        const char* artist;
        const char* summaryLabel;
        bool enabled;
        bool heart;
        const char* symbol;
        const char* playLabel;
        bool spinner;
    } cases[] = {
        {"nothing", std::nullopt, PlaybackStatus::stopped, "Not playing", " ", "Not playing", false, false, "play.fill",
         "Play", false},
        {"catalog playing", catalogSong(), PlaybackStatus::playing, "Northern Lights", "Aurora Quartet",
         "Now playing Northern Lights by Aurora Quartet. Open Now Playing", true, true, "pause.fill", "Pause", false},
        {"local paused", localSong(), PlaybackStatus::paused, "Tone", "Generator",
         "Now playing Tone by Generator. Open Now Playing", true, false, "play.fill", "Play", false},
        {"library loading", librarySong(), PlaybackStatus::loading, "Library Song", "Library Artist",
         "Now playing Library Song by Library Artist. Open Now Playing", true, true, "", "Pause", true},
        {"catalog stopped", catalogSong(), PlaybackStatus::stopped, "Northern Lights", "Aurora Quartet",
         "Now playing Northern Lights by Aurora Quartet. Open Now Playing", true, true, "play.fill", "Play", false},
    };
    // Without a track the three playback buttons are disabled; with any track they are enabled
    // whatever the status. The heart shows for the catalog and library tracks and hides for the
    // local file. While loading the button has no symbol, shows the spinner and is labelled Pause,
    // as while playing.
    for (const auto& c : cases) {
        show(playing(c.track, c.status));
        EXPECT_EQ(bar.summary().titleLine(), c.title) << c.name;
        EXPECT_EQ(bar.summary().artistLine(), c.artist) << c.name;
        EXPECT_EQ(bar.summary().accessibleName(), c.summaryLabel) << c.name;
        EXPECT_EQ(bar.previousButton().isEnabledTo(&bar), c.enabled) << c.name;
        EXPECT_EQ(bar.playPauseButton().isEnabledTo(&bar), c.enabled) << c.name;
        EXPECT_EQ(bar.nextButton().isEnabledTo(&bar), c.enabled) << c.name;
        EXPECT_EQ(!bar.heartButton().isHidden(), c.heart) << c.name;
        EXPECT_EQ(bar.playPauseButton().symbol(), c.symbol) << c.name;
        EXPECT_EQ(bar.playPauseButton().accessibleName(), c.playLabel) << c.name;
        EXPECT_EQ(!bar.playPauseButton().spinner().isHidden(), c.spinner) << c.name;
        // The summary's artwork is the track's own, or none without a track.
        EXPECT_EQ(bar.summary().artwork().artwork(), c.track ? c.track->artwork() : std::nullopt) << c.name;
        EXPECT_FALSE(bar.routePicker().isHidden()) << c.name;
        EXPECT_FALSE(bar.progressLine().isHidden()) << c.name;
    }
}

TEST_F(TransportBarTest, ControlsSendTheirActionsAlsoWhileLoadingAndTheSummaryWithoutATrack)
{
    // The summary navigates to Now Playing even with no current track.
    bar.summary().click();
    ASSERT_EQ(store.sent.size(), 1U);
    const auto* navigate = std::get_if<Action::Navigate>(&store.sent[0].value);
    ASSERT_NE(navigate, nullptr);
    EXPECT_EQ(navigate->route, Route(Route::NowPlaying{}));

    // Loading does not disable the controls: each click still sends its action, after the Navigate
    // at index 0.
    show(playing(catalogSong(), PlaybackStatus::loading));
    bar.previousButton().click();
    bar.playPauseButton().click();
    bar.nextButton().click();
    ASSERT_EQ(store.sent.size(), 4U);
    EXPECT_TRUE(isCase<Action::Previous>(store.sent[1]));
    EXPECT_TRUE(isCase<Action::TogglePlayPause>(store.sent[2]));
    EXPECT_TRUE(isCase<Action::Next>(store.sent[3]));
}

TEST_F(TransportBarTest, EveryPointerEntryOnPlayPauseAsksForOneStagingAndLeavingAsksNothing)
{
    PlayPauseButton& button = bar.playPauseButton();
    // Three enter and leave pairs: each entry adds one staging, and the leaves add none.
    for (int i = 0; i < 3; ++i) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&button, &enter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
    }
    ASSERT_EQ(store.stagings.size(), 3U);
    for (const RecordingStore::Staging& staging : store.stagings) {
        // The bar asks for staging with an empty selection, row 0 and shuffle off, and sends no
        // action with it.
        EXPECT_TRUE(staging.selection.empty());
        EXPECT_EQ(staging.row, 0);
        EXPECT_FALSE(staging.shuffle);
    }
    EXPECT_TRUE(store.sent.empty());
}

TEST_F(TransportBarTest, TheHeartLovesAndALovedHeartOffersToTakeTheLoveBackFromTheTrackNowShown)
{
    show(playing(catalogSong(), PlaybackStatus::playing));
    HeartButton& heart = bar.heartButton();
    EXPECT_EQ(heart.objectName(), "heart");
    EXPECT_EQ(heart.symbol(), "heart");
    EXPECT_EQ(heart.accessibleName(), "Love");
    // An unloved heart sends SetLoved with loved true for the current track and opens no menu.
    heart.click();
    ASSERT_EQ(store.sent.size(), 1U);
    const auto* love = std::get_if<Action::SetLoved>(&store.sent[0].value);
    ASSERT_NE(love, nullptr);
    EXPECT_EQ(love->track, catalogSong());
    EXPECT_TRUE(love->loved);
    EXPECT_EQ(heart.menu(), nullptr) << "the heart of an unloved song opened the playlist menu";

    AppState loved = playing(catalogSong(), PlaybackStatus::playing);
    loved.loved.insert(catalogSong().ref());
    // The library song is loved too, so it is still loved when it becomes current below.
    loved.loved.insert(librarySong().ref());
    show(loved);
    EXPECT_EQ(heart.symbol(), "heart.fill");
    EXPECT_TRUE(heart.isActive());
    EXPECT_EQ(heart.accessibleName(), "Loved. Add to playlist");
    // A loved heart opens a menu instead of sending an action.
    heart.click();
    ASSERT_NE(heart.menu(), nullptr);
    heart.menu()->hide();

    // The kept menu acts on the track shown now: it adds it to a playlist and takes its love back.
    QMenu* first = heart.menu();
    loved.playback.current = librarySong();
    show(loved);
    heart.click();
    // The same menu object is reused for the next track rather than built again.
    EXPECT_EQ(heart.menu(), first);
    const QList<QAction*> items = heart.menu()->actions();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.back()->text(), "Remove from Loved");
    const auto newPlaylist =
        std::find_if(items.begin(), items.end(), [](QAction* item) { return item->objectName() == "new-playlist"; });
    ASSERT_NE(newPlaylist, items.end());
    // The last item, Remove from Loved, acts on the track current now, the library song, not on
    // the catalog song the menu was first opened for.
    items.back()->trigger();
    heart.menu()->hide();
    ASSERT_EQ(store.sent.size(), 2U);
    const auto* unlove = std::get_if<Action::SetLoved>(&store.sent[1].value);
    ASSERT_NE(unlove, nullptr);
    EXPECT_EQ(unlove->track, librarySong());
    EXPECT_FALSE(unlove->loved);
}

TEST(LoadingSpinner, TurnsOnlyWhileShownAndMotionIsAllowed)
{
    LoadingSpinner spinner;
    EXPECT_FALSE(spinner.isTurning());
    // Turning needs both being shown and reduce motion being off.
    spinner.show();
    EXPECT_TRUE(spinner.isTurning());
    spinner.hide();
    EXPECT_FALSE(spinner.isTurning());
    DisplayPreferences::overrideReduceMotion(true);
    spinner.show();
    EXPECT_FALSE(spinner.isTurning());
    // Clearing the override keeps it from reaching later tests.
    DisplayPreferences::overrideReduceMotion(std::nullopt);
}

TEST(RoutePicker, ListsTheSystemDefaultAndTheDevicesAfreshAndMovesTheOutputToTheChoice)
{
    std::vector<std::string> devices;
    std::string chosen;
    std::vector<std::string> choices;
    // The test's choosing function records the name and makes it the chosen one, so the next
    // rebuild sees the choice as a real output would report it.
    RoutePicker picker(nullptr, {[&] { return devices; }, [&] { return chosen; },
                                 [&](const std::string& name) {
                                     choices.push_back(name);
                                     chosen = name;
                                 }});
    EXPECT_EQ(picker.objectName(), "route-picker");
    EXPECT_EQ(picker.accessibleName(), "Output");

    // rebuildMenu asks for the devices afresh each time, so the menu follows changes to the list.
    picker.rebuildMenu();
    QList<QAction*> items = picker.menu().actions();
    // With no devices only System default is listed, and it is checked while nothing has been
    // chosen.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), "System default");
    EXPECT_TRUE(items[0]->isChecked());

    devices = {"USB DAC", "HDMI"};
    picker.rebuildMenu();
    items = picker.menu().actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[1]->text(), "USB DAC");
    items[1]->trigger();
    EXPECT_EQ(choices, std::vector<std::string>{"USB DAC"});

    // After the choice, the rebuilt menu checks the chosen device instead of the default.
    picker.rebuildMenu();
    items = picker.menu().actions();
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[1]->isChecked());
    items[0]->trigger();
    // Choosing System default hands the choosing function an empty name.
    EXPECT_EQ(choices.back(), "");
}

TEST(RoutePicker, OnTheAudioLayerTheDefaultComesFirst)
{
    // Built without functions, the picker asks the real audio layer, whose devices vary by
    // machine, so only the first item is checked.
    RoutePicker picker;
    picker.rebuildMenu();
    ASSERT_FALSE(picker.menu().actions().isEmpty());
    EXPECT_EQ(picker.menu().actions()[0]->text(), "System default");
}

} // namespace
} // namespace qf
