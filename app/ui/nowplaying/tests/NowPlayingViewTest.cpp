/*
 * Tests the now-playing page against a recording store whose state each test sets and then pushes
 * with refresh. The tests cover which parts show for local, catalog and absent tracks, the
 * equalizer flag, the focus rings of the text buttons, the MilkDrop hook, the bloom's curve and
 * timing, and how the artwork shrinks in small windows. Each case builds its own store and view,
 * so no state carries between cases. Settings changed for the whole application are reset before
 * each test returns.
 */
#include "app/ui/nowplaying/NowPlayingView.h"

#include "app/milkdrop/MilkdropToggle.h"
#include "app/store/tests/StoreFakes.h"
#include "app/ui/ambient/AmbientField.h"
#include "app/ui/frame/AppUiStore.h"
#include "app/ui/frame/ArtworkView.h"
#include "app/ui/frame/DisplayPreferences.h"
#include "app/ui/frame/ElidedLabel.h"
#include "app/ui/frame/MonoLabel.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/nowplaying/CubicBezier.h"
#include "app/ui/nowplaying/QueueView.h"
#include "app/ui/nowplaying/SpectrumView.h"
#include "app/ui/panels/EqualizerView.h"
#include "app/ui/tables/QueueTable.h"
#include "app/ui/testing/RecordingStore.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Gives a track from a local file, the kind that shows the spectrum and its buttons.
Track localSong()
{
    return Track(ItemRef::local(Url::fromLocalPath("/music/a.flac")), "Local Song", "Local Artist", "Album", 200);
}

// Gives a catalog track whose artwork carries the colour 0x336699. The equalizer test later reads
// that colour back as the ambient tint.
Track catalogSong()
{
    return Track(ItemRef::catalog("c1"), "Catalog Song", "Catalog Artist", "Album", 200,
                 ArtworkRef("", 0x336699u, std::nullopt));
}

// Builds a playback state with only the current track and status set; everything else keeps its
// default.
AppState playing(std::optional<Track> track, PlaybackStatus status = PlaybackStatus::playing)
{
    AppState state;
    state.playback.current = std::move(track);
    state.playback.status = status;
    return state;
}

// Overrides the reduce-motion preference for its lifetime and clears the override on destruction.
class ReduceMotion {
public:
    explicit ReduceMotion(bool on) { DisplayPreferences::overrideReduceMotion(on); }
    ~ReduceMotion() { DisplayPreferences::overrideReduceMotion(std::nullopt); }
};

TEST(NowPlayingView, ShowsWhatIsPlayingByKindOfTrack)
{
    const Collection album(ItemRef::catalog("a1"), ItemKind::album, "Blue Train", "John Coltrane");
    // Each row gives the expected visibility of every part, the artwork side and the ambient
    // note's text. Only a local track with the equalizer on gets the 220 side.
    const struct {
        const char* name;
        std::optional<Track> track;
        PlaybackStatus status;
        std::optional<Collection> context;
        bool showEQ;
        bool nothing;
        bool spectrum;
        qreal side;
        QString note;
        bool playingFrom;
    } cases[] = {
        {"no track", std::nullopt, PlaybackStatus::stopped, std::nullopt, false, true, false, 360, "", false},
        {"local", localSong(), PlaybackStatus::playing, album, false, false, true, 360, "", true},
        {"local with eq", localSong(), PlaybackStatus::playing, std::nullopt, true, false, true, 220, "", false},
        {"catalog playing", catalogSong(), PlaybackStatus::playing, album, false, false, false, 360, "AMBIENT", true},
        {"catalog paused", catalogSong(), PlaybackStatus::paused, std::nullopt, false, false, false, 360, "", false},
        {"catalog, eq on", catalogSong(), PlaybackStatus::playing, std::nullopt, true, false, false, 360, "AMBIENT",
         false},
    };
    for (const auto& c : cases) {
        RecordingStore store;
        AppState state = playing(c.track, c.status);
        state.playback.context = c.context;
        store.current = state;
        NowPlayingView view(store);
        view.resize(1100, 800);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, 60000));
        if (c.showEQ) {
            // The button lives with the local visual; the flag outlives a change of kind.
            store.setState(playing(localSong()));
            view.refresh();
            view.equalizerButton().click();
            EXPECT_EQ(view.equalizerButton().text(), "HIDE EQ") << c.name;
            store.setState(state);
            view.refresh();
        }
        EXPECT_EQ(view.nothingPlaying().isVisible(), c.nothing) << c.name;
        EXPECT_EQ(view.nothingPlaying().text(), "Nothing playing") << c.name;
        EXPECT_EQ(view.spectrum().isVisible(), c.spectrum) << c.name;
        EXPECT_EQ(view.equalizerButton().isVisible(), c.spectrum) << c.name;
        EXPECT_EQ(view.milkdropButton().isVisible(), c.spectrum) << c.name;
        EXPECT_EQ(view.equalizer() && view.equalizer()->isVisible(), c.spectrum && c.showEQ) << c.name;
        EXPECT_EQ(view.ambientNote().isVisible(), !c.nothing && !c.spectrum) << c.name;
        EXPECT_EQ(view.ambientNote().text(), c.note) << c.name;
        EXPECT_EQ(view.ambientNote().accessibleName(), "Ambient visual, not reactive to the audio") << c.name;
        EXPECT_EQ(view.contextLabel().isVisible(), c.playingFrom) << c.name;
        if (c.playingFrom) {
            EXPECT_EQ(view.contextLabel().text(), "PLAYING FROM BLUE TRAIN") << c.name;
        }
        // Waits rather than checks, since the ambient field may start or stop moving after the
        // refresh. It moves only while playing.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return view.ambient().isMoving() == (c.status == PlaybackStatus::playing); }, 60000))
            << c.name;
        if (c.track) {
            EXPECT_EQ(view.artworkSide(), c.side) << c.name;
            EXPECT_EQ(view.titleLabel().fullText().toStdString(), c.track->title()) << c.name;
            EXPECT_EQ(view.artistLabel().fullText().toStdString(), c.track->artist()) << c.name;
        } else {
            // With no track no artwork view exists, so the accessor returns null.
            EXPECT_EQ(view.artwork(), nullptr) << c.name;
        }
        EXPECT_TRUE(view.queue().isVisible()) << c.name;
        // The queue column keeps a width of 300 in every case.
        EXPECT_EQ(view.queue().width(), 300) << c.name;
    }
}

TEST(NowPlayingView, HidingTheEqualizerOrLeavingLocalFilesGivesTheLargeArtwork)
{
    RecordingStore store;
    store.current = playing(localSong());
    NowPlayingView view(store);
    view.show();
    view.equalizerButton().click();
    // Showing the equalizer takes room from the artwork, from 360 down to 220, and hiding it gives
    // the room back.
    EXPECT_EQ(view.artworkSide(), 220);
    view.equalizerButton().click();
    EXPECT_EQ(view.artworkSide(), 360);
    EXPECT_EQ(view.equalizerButton().text(), "EQ");
    // The equalizer is turned on again before leaving local files. This shows the flag survives a
    // catalog track, where the artwork stays at 360, and returns with the next local one.
    view.equalizerButton().click();
    store.setState(playing(catalogSong()));
    view.refresh();
    EXPECT_EQ(view.artworkSide(), 360);
    // The ambient tint is the catalog artwork's colour 0x336699 split into its red, green and blue
    // bytes.
    EXPECT_EQ(view.ambient().tint(), QColor(0x33, 0x66, 0x99));
    store.setState(playing(localSong()));
    view.refresh();
    EXPECT_EQ(view.artworkSide(), 220);
    EXPECT_TRUE(view.equalizer()->isVisible());
}

// The part of a picture that differs from its top-left pixel, the background.
QRect drawnPart(const QImage& picture)
{
    // Grows a bounding box pixel by pixel, giving the smallest rectangle that holds every
    // differing pixel. A picture that is all background gives an empty rectangle.
    QRect drawn;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != picture.pixel(0, 0))
                drawn |= QRect(x, y, 1, 1);
    return drawn;
}

TEST(NowPlayingView, TheFocusRingOfTheTextButtonsGoesRoundTheirLettersNotThroughThem)
{
    // The palette is saved because the theme changes it for the whole application.
    const QPalette previous = QApplication::palette();
    Theme::applyToApplication(*qApp);
    {
        RecordingStore store;
        store.current = playing(localSong());
        NowPlayingView view(store);
        view.resize(900, 700);
        view.show();
        // Keyboard focus, and with it the focus ring, needs the window to be active.
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view, 60000));
        view.equalizerButton().click();
        for (QPushButton* button : {&view.equalizerButton(), &view.milkdropButton()}) {
            // Moving focus to the page first gives a grab of the button without its ring.
            view.setFocus();
            const QImage plain = button->grab().toImage();
            button->setFocus(Qt::TabFocusReason);
            const QImage focused = button->grab().toImage();
            const QRect letters = drawnPart(plain);
            ASSERT_FALSE(letters.isEmpty()) << button->text().toStdString();
            // The ring is every pixel that differs between the focused grab and the plain one.
            QRect ring;
            for (int y = 0; y < focused.height(); ++y)
                for (int x = 0; x < focused.width(); ++x)
                    if (focused.pixel(x, y) != plain.pixel(x, y))
                        ring |= QRect(x, y, 1, 1);
            ASSERT_FALSE(ring.isEmpty()) << "no focus ring on " << button->text().toStdString();
            // Every ring pixel lies outside the letters' box, and the ring goes all round it.
            for (int y = letters.top(); y <= letters.bottom(); ++y)
                for (int x = letters.left(); x <= letters.right(); ++x)
                    ASSERT_EQ(focused.pixel(x, y), plain.pixel(x, y)) << button->text().toStdString();
            EXPECT_TRUE(ring.contains(letters)) << button->text().toStdString();
        }
    }
    // Resets the application-wide style and palette so later tests do not draw with the theme.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(previous);
}

TEST(NowPlayingView, MilkdropButtonTogglesTheInstalledControllerWithTheAppStore)
{
    struct CountingToggle : MilkdropToggle {
        std::vector<AppStore*> calls;
        void toggle(AppStore& store) override { calls.push_back(&store); }
    } milkdrop;
    test::StoreRig rig;
    AppUiStore store(*rig.store);
    NowPlayingView view(store);
    EXPECT_EQ(view.milkdropButton().text(), "MILKDROP");
    EXPECT_EQ(view.milkdropButton().toolTip(), "Opens MilkDrop in its own window. Local files only.");
    // A click before any controller is installed records nothing.
    view.milkdropButton().click();
    NowPlayingView::useMilkdrop(&milkdrop);
    view.milkdropButton().click();
    view.milkdropButton().click();
    // Uninstalled before the local toggle goes out of scope, so the class is not left holding a
    // pointer to it.
    NowPlayingView::useMilkdrop(nullptr);
    // Only the two clicks after installation arrive, each with the AppStore the UI store was built
    // on.
    EXPECT_EQ(milkdrop.calls, (std::vector<AppStore*>{rig.store.get(), rig.store.get()}));
}

TEST(Bloom, CurveEndsExactlyAndRisesFast)
{
    const CubicBezier curve{0.19, 1, 0.22, 1};
    EXPECT_EQ(curve(0), 0);
    EXPECT_EQ(curve(1), 1);
    // Inputs outside 0 to 1 clamp to the ends.
    EXPECT_EQ(curve(-1), 0);
    EXPECT_EQ(curve(2), 1);
    // A quarter of the way in, the curve is already past 0.8 but not yet at 1.
    EXPECT_GT(curve(0.25), 0.8);
    EXPECT_LT(curve(0.25), 1);
    const CubicBezier linear{0, 0, 1, 1};
    // Control points on the diagonal give the identity.
    EXPECT_NEAR(linear(0.3), 0.3, 1e-6);
    // The point of the curve at parameter 0.5 lies at x 0.27875, y 0.875.
    EXPECT_NEAR(curve(0.27875), 0.875, 1e-6);
}

TEST(Bloom, ArtworkGrowsInOncePerOpening)
{
    for (const bool reduced : {false, true}) {
        ReduceMotion motion(reduced);
        RecordingStore store;
        NowPlayingView view(store);
        // Room for the whole artwork beside the queue.
        view.resize(1180, 760);
        view.show();
        // With no track there is nothing to bloom yet.
        EXPECT_FALSE(view.isBloomed());
        store.setState(playing(catalogSong()));
        view.refresh();
        EXPECT_TRUE(view.isBloomed());
        EXPECT_EQ(view.bloomAnimation().duration(), reduced ? 150 : 1000);
        // The bloom starts from 94% scale and full transparency.
        EXPECT_EQ(view.artworkScale(), 0.94);
        EXPECT_EQ(view.artworkOpacity(), 0);
        view.bloomAnimation().setCurrentTime(view.bloomAnimation().duration() / 2);
        // Halfway through the reduced bloom the opacity is exactly half, so it moves linearly. The
        // full bloom is past 0.9 by then, following the fast-rising curve.
        if (reduced) {
            EXPECT_NEAR(view.artworkOpacity(), 0.5, 1e-9);
        } else {
            EXPECT_GT(view.artworkOpacity(), 0.9);
        }
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return view.bloomAnimation().state() == QAbstractAnimation::Stopped; }, 60000));
        EXPECT_EQ(view.artworkScale(), 1);
        EXPECT_EQ(view.artworkOpacity(), 1);
        // The window leaves room for the full 360-pixel artwork, so nothing shrinks it.
        EXPECT_EQ(view.artwork()->size(), QSize(360, 360));
        store.setState(playing(std::nullopt));
        view.refresh();
        store.setState(playing(localSong()));
        view.refresh();
        // Leaving a track and starting another in the same opening does not bloom again, and the
        // artwork stays at full opacity.
        EXPECT_EQ(view.bloomAnimation().state(), QAbstractAnimation::Stopped);
        EXPECT_EQ(view.artworkOpacity(), 1);
    }
}

TEST(NowPlayingView, TheArtworkShrinksToLeaveTheTitlesAndVisualUncoveredInASmallWindow)
{
    // The stage beside the queue in a window of the smallest size, and in a large one.
    for (const QSize size : {QSize(619, 440), QSize(1700, 1100)}) {
        // Runs with both a catalog and a local track, since only the local one adds the spectrum
        // and buttons below the titles.
        for (const std::optional<Track>& track :
             {std::optional<Track>(catalogSong()), std::optional<Track>(localSong())}) {
            RecordingStore store;
            store.current = playing(track);
            NowPlayingView view(store);
            view.resize(size);
            view.show();
            view.refresh();
            // Lets pending layout and resize work finish before positions are measured.
            QCoreApplication::processEvents();
            QWidget* holder = view.artwork()->parentWidget();
            const QRect artwork(holder->mapTo(&view, QPoint()), holder->size());
            const QRect titles(view.titles().mapTo(&view, QPoint()), view.titles().size());
            const int stageRight = view.queue().mapTo(&view, QPoint()).x();
            const std::string name = std::string(track->title()) + " at " + std::to_string(size.width());
            EXPECT_FALSE(artwork.intersects(titles)) << name;
            EXPECT_LE(view.artwork()->width(), holder->width()) << name;
            EXPECT_EQ(holder->width(), view.shownArtworkSide()) << name;
            // The artwork keeps at least 24 pixels from the stage's left edge and from the queue
            // column on its right.
            EXPECT_LE(artwork.right(), stageRight - 24) << name;
            EXPECT_GE(artwork.left(), 24) << name;
            // The titles stay inside the page rather than being pushed below its bottom edge.
            EXPECT_LE(titles.bottom(), view.height()) << name;
            // Only the small window forces the artwork under 360; the large one shows it at full
            // size.
            if (size.width() > 1000)
                EXPECT_EQ(view.shownArtworkSide(), 360) << name;
            else
                EXPECT_LT(view.shownArtworkSide(), 360) << name;
        }
    }
}

} // namespace
} // namespace qf
