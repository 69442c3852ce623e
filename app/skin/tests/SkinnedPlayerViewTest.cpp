/*
 * Tests the skinned mini player by driving it through a recording store and reading back the
 * pixels it renders. A ViewRig builds the view from a generated skin archive. play() replaces the
 * store's state, picture() renders the view onto a transparent image, and mouse() and click() send
 * synthetic events to it. Positions are given in skin pixels and doubled into widget pixels; reads
 * sample the centre of each 2×2 block. The tests check the clock, the marquee, the mask, the
 * buttons and seek bar, the analyser, and when the animation timer runs.
 */
#include "app/skin/SkinnedPlayerView.h"

#include "app/engine/VisTap.h"
#include "app/skin/tests/GeneratedSkin.h"
#include "app/ui/testing/RecordingStore.h"
#include "core/SkinFont.h"
#include "core/tests/TempDir.h"
#include "platform/image/QtSkinImageDecoder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>

#include <cmath>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::GeneratedSkin;

// Track takes the title before the artist, so the helper swaps its two arguments. Only a local
// track gets a file reference; every other track shares catalog reference "1".
Track track(std::string_view artist, std::string_view title, double duration, bool local = false)
{
    return Track(local ? ItemRef::local(Url::fromLocalPath("/music/a.flac")) : ItemRef::catalog("1"), title, artist,
                 "Album", duration);
}

struct ViewRig {
    // The region text goes into the generated archive and can give the skin a mask. Library alerts
    // are collected in alerts.
    explicit ViewRig(const std::string& region = {})
        : library(QString::fromStdString((scratch.path() / "skin.wsz").string()),
                  [this](const QString& text) { alerts.push_back(text); }),
          view(std::make_shared<const Skin>("Generated", GeneratedSkin::archive(region), QtSkinImageDecoder()), store,
               library)
    {}

    // A fresh AppState, so everything outside playback is reset on each call.
    void play(Track current, PlaybackStatus status, double elapsed = 0)
    {
        AppState state;
        state.playback.current = std::move(current);
        state.playback.status = status;
        state.playback.position = Position{elapsed, 0, 0};
        store.setState(std::move(state));
    }

    // The view as drawn on a transparent canvas.
    QImage picture()
    {
        // The image has the widget's size, so skin pixel (x, y) is read at (2x+1, 2y+1).
        QImage image(SkinnedPlayerView::width, SkinnedPlayerView::height, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // A masked widget renders the bounds of its mask, placed at the offset given.
        const QRect painted = view.mask().isEmpty() ? view.rect() : view.mask().boundingRect();
        view.render(&image, painted.topLeft(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // The colour of one skin pixel.
    QColor at(int x, int y) { return picture().pixelColor(x * 2 + 1, y * 2 + 1); }

    void mouse(QEvent::Type type, double x, double y)
    {
        // Skin coordinates doubled into widget coordinates, as in at().
        const QPointF point(x * 2, y * 2);
        // A release reports no button held and every other event reports the left button, matching
        // how Qt reports a release.
        QMouseEvent event(type, point, view.mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        // The event is delivered synchronously, so the store and the view can be checked right
        // after the call.
        QApplication::sendEvent(&view, &event);
    }

    void click(double pressX, double pressY, double releaseX, double releaseY)
    {
        mouse(QEvent::MouseButtonPress, pressX, pressY);
        mouse(QEvent::MouseButtonRelease, releaseX, releaseY);
    }

    // Members are built in declaration order. The library needs the scratch path, and the view
    // needs the store and the library, so this order must stay.
    test::TempDir scratch;
    std::vector<QString> alerts;
    RecordingStore store;
    SkinLibrary library;
    SkinnedPlayerView view;
};

TEST(SkinnedPlayerViewTest, TheClockCapsMinutesAtNinetyNineAndKeepsTheSeconds)
{
    ViewRig rig;
    // 125 minutes 7 seconds gives 7507 s. The minutes cap at 99, so the digits read 9, 9, 0, 7.
    const double end = 125 * 60 + 7;
    rig.play(track("Artist", "Long", end), PlaybackStatus::paused, end);
    const int expected[] = {9, 9, 0, 7};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& digit = SkinLayout::timeDigits[i];
        // Samples a point 4 right and 6 down inside each digit's cell; the generated skin gives
        // each digit its own colour.
        EXPECT_EQ(rig.at(static_cast<int>(digit.x) + 4, static_cast<int>(digit.y) + 6),
                  GeneratedSkin::digitColor(expected[i]))
            << "digit " << i;
    }

    rig.play(track("Artist", "Long", end), PlaybackStatus::stopped, end);
    // Skin pixel (48, 26) lies in the clock area, which shows the plain background once playback
    // stops.
    EXPECT_EQ(rig.at(48, 26), GeneratedSkin::mainColor()) << "no clock while stopped";
}

TEST(SkinnedPlayerViewTest, AMarqueeOfThirtyCharactersStandsStillAndOneOfThirtyOneScrolls)
{
    // "AB - " + title + " (2:05)": 30 and 31 characters.
    const std::string standing = "CDEFGHIJKLMNOPQRST";
    // The artist "ab" is upper-cased to "AB". 125 s shows as "2:05". So 5 + 18 + 7 = 30 characters
    // stand still, and the extra "U" makes 31.
    const std::string scrolling = standing + "U";
    ViewRig rig;
    rig.view.show();
    for (const auto& title : {standing, scrolling}) {
        rig.play(track("ab", title, 125), PlaybackStatus::playing);
        const std::int64_t before = rig.view.marqueeOffset();
        const QDeadlineTimer deadline(60000);
        // Waits up to a minute, pumping events, for at least two 5-pixel steps. The offset
        // advances even when the text stands still.
        while (rig.view.marqueeOffset() < before + 10 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_GE(rig.view.marqueeOffset(), before + 10) << "the marquee steps while playing";
        const std::int64_t offset = rig.view.marqueeOffset();
        const QImage picture = rig.picture();
        const auto cell = [&](int x) {
            return picture.pixelColor((static_cast<int>(SkinLayout::marquee.x) + x) * 2 + 1,
                                      static_cast<int>(SkinLayout::marquee.y) * 2 + 1);
        };
        if (title == standing) {
            EXPECT_EQ(cell(0), GeneratedSkin::cellColor(0, 0));    // A
            // The 30th character starts at 29 × 5 = 145, the last cell of a 150-pixel row.
            EXPECT_EQ(cell(145), GeneratedSkin::cellColor(1, 14)); // )
        } else {
            // 31 characters and "  ***  " make a loop of 38.
            const auto first = static_cast<std::size_t>((offset / 5) % 38);
            const std::u32string loop = U"AB - CDEFGHIJKLMNOPQRSTU (2:05)  ***  ";
            const auto expected = SkinFont::cell(loop[first]);
            EXPECT_EQ(cell(0), GeneratedSkin::cellColor(expected.row, expected.column)) << "offset " << offset;
        }
    }
}

TEST(SkinnedPlayerViewTest, OutsideTheMaskIsTransparent)
{
    // The mask polygon starts at skin x 3 and ends at 272. Skin pixel 0 (image x 1) and skin pixel
    // 273 (image x 547) fall outside it. Skin pixel 3 (image x 7) falls inside.
    ViewRig masked("[Normal]\nNumPoints=4\nPointList=3,0, 272,0, 272,116, 3,116\n");
    masked.play(track("Artist", "Title", 200), PlaybackStatus::paused);
    const QImage picture = masked.picture();
    EXPECT_EQ(qAlpha(picture.pixel(1, 100)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(547, 100)), 0);
    EXPECT_EQ(picture.pixelColor(7, 200), GeneratedSkin::mainColor());

    // A skin without a mask draws the full rectangle, also in place of a masked one.
    masked.view.setSkin(std::make_shared<const Skin>("Whole", GeneratedSkin::archive(), QtSkinImageDecoder()));
    EXPECT_TRUE(masked.view.mask().isEmpty());
    EXPECT_EQ(masked.picture().pixelColor(1, 200), GeneratedSkin::mainColor());
    // The accessible name carries the new skin's name.
    EXPECT_EQ(masked.view.accessibleName(), "Mini player, Whole skin");
}

TEST(SkinnedPlayerViewTest, ButtonsActOnlyWhenReleasedOverThePressedControl)
{
    // sent is the number of actions expected. variant is the expected index in the Action variant,
    // and is read only when one action is sent.
    struct Case {
        const char* label;
        PlaybackStatus status;
        QPointF press;
        QPointF release;
        std::size_t sent;
        std::size_t variant;
    };
    const std::size_t none = 0;
    // The press points are in skin pixels. Releasing over another control, or one row beyond the
    // pressed one, sends nothing. Play while playing, and pause or stop while paused, send
    // nothing. Stop while loading sends TogglePlayPause.
    const Case cases[] = {
        {"previous released over play", PlaybackStatus::playing, {20, 95}, {45, 95}, none, 0},
        // The button spans rows 88 to 105.
        {"previous released above it", PlaybackStatus::playing, {20, 95}, {20, 87}, none, 0},
        {"previous released below it", PlaybackStatus::playing, {20, 95}, {20, 106}, none, 0},
        {"previous", PlaybackStatus::playing, {20, 95}, {25, 100}, 1, Action::Value(Action::Previous{}).index()},
        {"play while playing", PlaybackStatus::playing, {45, 95}, {45, 95}, none, 0},
        {"play while paused",
         PlaybackStatus::paused,
         {45, 95},
         {45, 95},
         1,
         Action::Value(Action::TogglePlayPause{}).index()},
        {"pause while paused", PlaybackStatus::paused, {70, 95}, {70, 95}, none, 0},
        {"stop while paused", PlaybackStatus::paused, {90, 95}, {90, 95}, none, 0},
        {"stop while loading",
         PlaybackStatus::loading,
         {90, 95},
         {90, 95},
         1,
         Action::Value(Action::TogglePlayPause{}).index()},
        {"next", PlaybackStatus::playing, {110, 95}, {110, 95}, 1, Action::Value(Action::Next{}).index()},
        {"the overlap is shuffle's",
         PlaybackStatus::playing,
         {210, 95},
         {210, 95},
         1,
         Action::Value(Action::ToggleShuffle{}).index()},
        {"repeat", PlaybackStatus::playing, {220, 95}, {220, 95}, 1, Action::Value(Action::CycleRepeat{}).index()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new rig for each case, so the store's sent list starts empty.
        ViewRig rig;
        rig.play(track("Artist", "Title", 200), c.status);
        rig.click(c.press.x(), c.press.y(), c.release.x(), c.release.y());
        ASSERT_EQ(rig.store.sent.size(), c.sent);
        if (c.sent == 1) {
            EXPECT_EQ(rig.store.sent.front().value.index(), c.variant);
        }
        // The press is cleared after every release, whether or not it acted.
        EXPECT_FALSE(rig.view.pressed());
    }
}

TEST(SkinnedPlayerViewTest, APressedButtonShowsItsPressedSprite)
{
    ViewRig rig;
    rig.play(track("Artist", "Title", 200), PlaybackStatus::playing);
    EXPECT_EQ(rig.at(20, 95), GeneratedSkin::buttonColor());
    rig.mouse(QEvent::MouseButtonPress, 20, 95);
    rig.mouse(QEvent::MouseMove, 120, 30);
    // The pointer moved off the button without releasing, so the pressed sprite stays.
    EXPECT_EQ(rig.at(20, 95), GeneratedSkin::buttonPressedColor()) << "kept when the pointer leaves";
    rig.mouse(QEvent::MouseButtonRelease, 120, 30);
    EXPECT_EQ(rig.at(20, 95), GeneratedSkin::buttonColor());
}

TEST(SkinnedPlayerViewTest, TheSeekBarSeeksWhereItIsReleased)
{
    ViewRig rig;
    rig.play(track("Artist", "Title", 200), PlaybackStatus::playing);

    // Pressed on the seek bar and released far above it, the click still sends one Seek, of 0
    // seconds.
    rig.click(30, 77, 100, 10);
    ASSERT_EQ(rig.store.sent.size(), 1u);
    const auto* seek = std::get_if<Action::Seek>(&rig.store.sent.front().value);
    ASSERT_TRUE(seek);
    EXPECT_EQ(seek->seconds, 0);

    // Dragged past the end: the thumb stops at the end, the seek goes out unclamped.
    rig.mouse(QEvent::MouseButtonPress, 30, 77);
    rig.mouse(QEvent::MouseMove, 300, 77);
    // The preview while dragging goes past 1, so it is not clamped.
    ASSERT_TRUE(rig.view.seekPreview());
    EXPECT_GT(*rig.view.seekPreview(), 1);
    // The thumb is drawn pressed at its last position. The pixel just left of it shows the bar,
    // not the thumb.
    EXPECT_EQ(rig.at(235, 76), GeneratedSkin::thumbPressedColor());
    EXPECT_EQ(rig.at(234, 76), QColor(60, 60, 60));
    rig.mouse(QEvent::MouseButtonRelease, 300, 77);
    ASSERT_EQ(rig.store.sent.size(), 2u);
    // The seek goes past the 200 s duration.
    EXPECT_GT(std::get<Action::Seek>(rig.store.sent.back().value).seconds, 200);

    // Nothing to seek in without a track.
    rig.store.setState(AppState());
    rig.click(30, 77, 30, 77);
    EXPECT_EQ(rig.store.sent.size(), 2u);
}

TEST(SkinnedPlayerViewTest, OnlyLocalTracksDrawTheAnalyser)
{
    // Half a second of a loud 1 kHz tone in the tap, as local playback leaves it.
    std::vector<float> tone(22050);
    // 22050 samples at 44100 Hz make half a second; the amplitude is 0.9.
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<float>(0.9 * std::sin(2 * M_PI * 1000 * static_cast<double>(i) / 44100));
    }
    const float* channels[] = {tone.data()};
    // One channel is pushed into the process-wide tap, which every rig below reads.
    VisTap::shared().push(AudioBuffer{channels, 1, static_cast<int>(tone.size()), 44100});

    const auto barsIn = [](ViewRig& rig) {
        const QImage picture = rig.picture();
        int lit = 0;
        // The analyser area spans skin x 24 to 99 and y 43 to 58. Any pixel that differs from the
        // background counts as lit.
        for (int x = 24; x < 100; ++x) {
            for (int y = 43; y < 59; ++y) {
                lit += picture.pixelColor(x * 2 + 1, y * 2 + 1) != GeneratedSkin::mainColor();
            }
        }
        return lit;
    };
    ViewRig catalog;
    catalog.play(track("Artist", "Title", 200), PlaybackStatus::playing);
    EXPECT_EQ(barsIn(catalog), 0);
    ViewRig local;
    local.play(track("Artist", "Title", 200, true), PlaybackStatus::playing);
    EXPECT_GT(barsIn(local), 0);
    // Row 58 is the analyser's bottom row and should use entry 17 of the default visualizer
    // colours.
    const auto& lowest = Skin::defaultVisColors[17];
    bool lowestRow = false;
    const QImage picture = local.picture();
    for (int x = 24; x < 100; ++x) {
        lowestRow =
            lowestRow || picture.pixelColor(x * 2 + 1, 58 * 2 + 1) == QColor(lowest.red, lowest.green, lowest.blue);
    }
    EXPECT_TRUE(lowestRow) << "the bottom row takes visualizer colour 17";
    // The tap is shared, so it is cleared so that later tests start silent.
    VisTap::shared().clear();
}

TEST(SkinnedPlayerViewTest, AnimatesOnlyWhileVisibleAndSomethingMoves)
{
    ViewRig rig;
    rig.play(track("Artist", "Title", 200, true), PlaybackStatus::playing);
    // Playing a local track is not enough while the view is hidden.
    EXPECT_FALSE(rig.view.isAnimating()) << "hidden";
    rig.view.show();
    EXPECT_TRUE(rig.view.isAnimating());
    rig.view.hide();
    EXPECT_FALSE(rig.view.isAnimating());
    rig.view.show();
    // Pausing leaves nothing in motion, so the timer should stop by itself within the deadline.
    rig.play(track("Artist", "Title", 200, true), PlaybackStatus::paused);
    // Silence settles the analyser at its first step, and the next tick stops the timer.
    const QDeadlineTimer deadline(60000);
    while (rig.view.isAnimating() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_FALSE(rig.view.isAnimating());
}

} // namespace
} // namespace qf
