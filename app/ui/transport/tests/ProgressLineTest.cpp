/*
 * Tests how ProgressLine and its ProgressReading turn the store's playback position into times,
 * fill and seeks. ProgressReading::of reads a playback state at a given clock time. The fixture
 * feeds AppState through a RecordingStore, whose sent actions the tests inspect, and gives the
 * line a clock the test controls, so ticking can be driven without waiting for real time. Lengths
 * that are zero, negative, infinite, not a number or absent must still give finite values and no
 * seek.
 */
#include "app/ui/transport/ProgressLine.h"
#include "app/ui/testing/RecordingStore.h"
#include "core/RandomEngine.h"
#include "core/Reducer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qf {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double today = 800'000'000;

// Builds a catalog track of the given length, or no current track when the length is absent,
// positioned at anchor seconds at time today; the default rate 0 keeps the position from moving as
// the clock does.
AppState withTrack(std::optional<double> duration, double anchor, double rate = 0,
                   PlaybackStatus status = PlaybackStatus::paused)
{
    AppState state;
    if (duration) {
        state.playback.current = Track(ItemRef::catalog("c1"), "Song", "Artist", "Album", *duration);
    }
    state.playback.position = Position{anchor, today, rate};
    state.playback.status = status;
    return state;
}

TEST(ProgressReading, MapsEveryKindOfLengthToFiniteTimesFillAndSeeks)
{
    const struct {
        const char* name;
        std::optional<double> duration; // none: no current track
        double anchor;
        const char* elapsed;
        const char* remaining;
        double fraction;
        std::optional<double> seekAtHalf;
    } cases[] = {
        {"plain", 200, 50, "0:50", "2:30", 0.25, 100},
        {"past the end", 200, 250, "3:20", "0:00", 1.0, 100},
        {"length 0", 0, 5, "0:00", "0:00", 0, std::nullopt},
        {"length infinite", inf, 5, "0:05", "0:00", 0, std::nullopt},
        {"length not a number", nan, 5, "0:05", "0:00", 0, std::nullopt},
        {"negative length", -3, 5, "0:00", "0:00", 0, std::nullopt},
        {"no track", std::nullopt, 5, "0:05", "0:00", 0, std::nullopt},
    };
    // Each reading is taken 30 seconds after the anchor, but rate 0 holds the elapsed time at the
    // anchor: for plain, 50 of 200 gives 0:50, 2:30 left, fill 0.25, and a seek at 50 of 100
    // pixels lands on 100 seconds. A length of 0 or below shows 0:00 elapsed, while infinite,
    // not-a-number or absent lengths show the anchor; none of these fill or seek.
    for (const auto& c : cases) {
        const ProgressReading reading = ProgressReading::of(withTrack(c.duration, c.anchor).playback, today + 30);
        EXPECT_EQ(reading.elapsedText(), c.elapsed) << c.name;
        EXPECT_EQ(reading.remainingText(), c.remaining) << c.name;
        EXPECT_EQ(reading.fraction(), c.fraction) << c.name;
        EXPECT_TRUE(std::isfinite(reading.elapsed) && std::isfinite(reading.duration)) << c.name;
        EXPECT_EQ(reading.seekTime(50, 100), c.seekAtHalf) << c.name;
    }
    const ProgressReading plain = ProgressReading::of(withTrack(200, 50).playback, today);
    EXPECT_EQ(plain.accessibleValue(), "0:50 of 3:20");
    // A zero-wide bar or a not-a-number point gives no seek even when the length is known.
    EXPECT_EQ(plain.seekTime(50, 0), std::nullopt);
    EXPECT_EQ(plain.seekTime(nan, 100), std::nullopt);
}

class ProgressLineTest : public ::testing::Test {
protected:
    ProgressLineTest() { line.resize(400, 20); }

    void show(AppState state)
    {
        store.setState(std::move(state));
        line.refresh();
    }

    void clickAt(double x)
    {
        const QPointF at(x, line.height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, line.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&line, &press);
    }

    void press(Qt::Key key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&line, &event);
    }

    RecordingStore store;
    double clock = today;
    // The line reads time only through this lambda, so a test moves time by setting clock.
    ProgressLine line{store, nullptr, [this] { return clock; }};
};

TEST_F(ProgressLineTest, AClickSeeksToItsPlaceOnTheBarAndNowhereWhileTheLengthIsUnknown)
{
    show(withTrack(200, 0));
    const QRect bar = line.barRect();
    // A quarter of the way along a 200-second bar seeks to 50 seconds.
    clickAt(bar.left() + bar.width() / 4.0);
    ASSERT_EQ(store.sent.size(), 1U);
    const auto* seek = std::get_if<Action::Seek>(&store.sent[0].value);
    ASSERT_NE(seek, nullptr);
    EXPECT_DOUBLE_EQ(seek->seconds, 50);

    clickAt(bar.left() - 5); // on the elapsed time, not the bar
    for (const double unknown : {0.0, inf, nan, -1.0}) {
        show(withTrack(unknown, 0));
        clickAt(bar.center().x());
        line.grab(); // draws an empty bar
    }
    show(withTrack(std::nullopt, 0));
    clickAt(bar.center().x());
    // Only the first click sent anything: the click left of the bar and every click at an unknown
    // length were ignored.
    EXPECT_EQ(store.sent.size(), 1U);
}

TEST_F(ProgressLineTest, KeysStepTenSecondsAndTheReducerClampsAStepBeforeTheStart)
{
    show(withTrack(200, 4));
    press(Qt::Key_Left);
    press(Qt::Key_Right);
    ASSERT_EQ(store.sent.size(), 2U);
    // RecordingStore only records, so both steps start from anchor 4: 4 - 10 = -6 and 4 + 10 = 14.
    // The line sends the negative time as it is and leaves clamping to the reducer.
    EXPECT_EQ(std::get<Action::Seek>(store.sent[0].value).seconds, -6);
    EXPECT_EQ(std::get<Action::Seek>(store.sent[1].value).seconds, 14);

    AppState state = withTrack(200, 4);
    RandomEngine random(1);
    Reducer::reduce(state, store.sent[0], today, random);
    EXPECT_EQ(state.playback.position.anchor, 0);
}

TEST_F(ProgressLineTest, TicksOnlyWhilePlayingAndShownAndMovesOnWithItsOwnClock)
{
    show(withTrack(200, 10, 1, PlaybackStatus::playing));
    EXPECT_FALSE(line.isTicking()); // not shown yet
    line.show();
    EXPECT_TRUE(line.isTicking());
    EXPECT_EQ(line.reading().elapsedText(), "0:10");

    clock = today + 5; // the line's clock moves on at its next tick, the store's state does not
    QElapsedTimer waited;
    waited.start();
    // The line advances only on its own timer, so events are pumped until it shows 10 + 5 seconds
    // or a minute has passed.
    while (line.reading().elapsedText() != "0:15" && waited.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(line.reading().elapsedText(), "0:15");
    EXPECT_TRUE(store.sent.empty());

    show(withTrack(200, 15, 0, PlaybackStatus::paused));
    EXPECT_FALSE(line.isTicking());
    clock = today + 60; // paused: the anchor holds
    // With rate 0, refreshing 60 seconds later still shows the anchor.
    line.refresh();
    EXPECT_EQ(line.reading().elapsedText(), "0:15");

    show(withTrack(200, 15, 1, PlaybackStatus::playing));
    EXPECT_TRUE(line.isTicking());
    // Hiding stops ticking even while the state says playing.
    line.hide();
    EXPECT_FALSE(line.isTicking());
}

} // namespace
} // namespace qf
