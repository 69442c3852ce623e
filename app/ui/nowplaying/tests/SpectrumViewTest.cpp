/*
 * Tests the spectrum view against a visualisation tap filled with a synthetic tone mix and a clock
 * the test controls. PlayingTones keeps tap, clock and view together and moves the clock a frame
 * per tick. painted renders the view onto black so pixels can be compared with theme colours. The
 * tests cover the sample lag, where bars and peak dots land, that painting only the changed area
 * matches a full paint, switching to the oscilloscope by mouse and keys, and that the timer runs
 * only while shown and stops once the bars settle after a pause.
 */
#include "app/ui/nowplaying/SpectrumView.h"

#include "app/engine/VisTap.h"
#include "app/ui/frame/Theme.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qf {
namespace {

// A loud mix of tones across the range, enough for every region of the analyser.
void fillWithTones(VisTap& tap, double sampleRate = 44100)
{
    // 16384 samples at 44100 Hz is about 0.37 s of audio.
    std::vector<float> samples(16384);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / sampleRate;
        double value = 0;
        // Four tones of amplitude 0.24 each, so the sum stays within ±0.96 and never passes ±1.
        for (const double frequency : {80.0, 400.0, 2000.0, 9000.0})
            value += 0.24 * std::sin(2 * std::numbers::pi * frequency * t);
        samples[i] = float(value);
    }
    // A single plane, pushed as one channel.
    const float* planes[] = {samples.data()};
    tap.push(AudioBuffer{planes, 1, int(samples.size()), sampleRate});
}

// A view playing the tones, on a clock that each tick moves on by a sixtieth of a second.
struct PlayingTones {
    PlayingTones()
    {
        fillWithTones(tap);
        view.resize(228, 48);
        view.setPlaying(true);
    }
    void tick()
    {
        now += 1.0 / 60;
        view.tick();
    }

    // Declaration order matters: tap and now are built before view, which takes a reference to tap
    // and a clock reading now through this.
    VisTap tap;
    double now = 100;
    // The clock reads now at call time, so each tick's advance is what the view sees on its next
    // read.
    SpectrumView view{tap, [this] { return now; }};
};

QImage painted(SpectrumView& view)
{
    // The black fill makes any pixel the view leaves unpainted read as pure black.
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QColor over(QColor colour, qreal alpha)
{
    // Scales each channel by alpha, which is what a colour drawn at that opacity over black comes
    // to.
    return QColor(qRound(colour.red() * alpha), qRound(colour.green() * alpha), qRound(colour.blue() * alpha));
}

bool near(QColor a, QColor b)
{
    // Allows 2 per channel for rounding in blending.
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

TEST(SpectrumView, LagIsThreeTwentiethsOfASecondOfSamples)
{
    // Three twentieths of a second: 44100 × 3 / 20 = 6615 and 48000 × 3 / 20 = 7200; a zero rate
    // gives no lag.
    EXPECT_EQ(SpectrumView::lagSamples(44100), 6615u);
    EXPECT_EQ(SpectrumView::lagSamples(48000), 7200u);
    EXPECT_EQ(SpectrumView::lagSamples(0), 0u);
}

TEST(SpectrumView, PaintsBarsAndPeaksWhereTheAnalyserPutsThem)
{
    PlayingTones tones;
    SpectrumView& view = tones.view;
    EXPECT_TRUE(painted(view).isNull() == false);
    for (int i = 0; i < 10; ++i) {
        tones.tick();
    }
    ASSERT_TRUE(view.bars());
    const QImage image = painted(view);
    // The layout asserted here: 76 width units, 4 per bar for 19 bars, and 16 rows of 3 px. Bar k
    // is probed 1.5 units into its slot; for example, bar 2 is probed at int(8 × 3 + 4.5) = 28.
    const qreal unit = 228.0 / 76;
    const qreal row = 48.0 / 16;
    int standing = 0;
    int dots = 0;
    for (int k = 0; k < 19; ++k) {
        const auto& bar = (*view.bars())[std::size_t(k)];
        const int x = int(4 * k * unit + 1.5 * unit);
        if (bar.height > 0) {
            ++standing;
            // Row 47 is the bottom pixel row, which a standing bar fills with the accent at 0.85
            // opacity.
            EXPECT_TRUE(near(image.pixelColor(x, 47), over(Theme::accent(), 0.85))) << k;
        } else {
            EXPECT_EQ(image.pixelColor(x, 47), QColor(Qt::black)) << k;
        }
        if (bar.peak) {
            ++dots;
            // A peak at row p is probed at y = 48 − 3p, so a peak at 5 is checked at y 33.
            EXPECT_EQ(image.pixelColor(x, int(48 - *bar.peak * row)), Theme::text()) << k;
        }
        // The gap between bars stays clear.
        EXPECT_EQ(image.pixelColor(int(4 * k * unit + 3.5 * unit), 47), QColor(Qt::black)) << k;
    }
    EXPECT_GT(standing, 3);
    EXPECT_GT(dots, 3);
}

// Each tick repaints only the area its bars changed: a picture kept by painting just that area
// after every tick stays the same as one painted whole, while bars rise, fall and rest.
TEST(SpectrumView, ATickRepaintsOnlyWhatItsBarsChanged)
{
    PlayingTones tones;
    SpectrumView& view = tones.view;
    QImage kept(view.size(), QImage::Format_ARGB32_Premultiplied);
    kept.fill(Qt::black);
    int partial = 0;
    int unchanged = 0;
    // 150 ticks of 1/60 s is 2.5 s. The first 30 play so the bars rise; after the pause at tick 30
    // the rest let them fall to rest.
    for (int tick = 0; tick < 150; ++tick) {
        if (tick == 30) {
            view.setPlaying(false);
        }
        // The bars from before the tick are kept so changedArea can compare both states.
        const std::optional<SpectrumAnalyser::Bars> before = view.bars();
        tones.tick();
        const QRegion changed = SpectrumView::changedArea(view.size(), before, *view.bars());
        QImage part(view.size(), QImage::Format_ARGB32_Premultiplied);
        part.fill(Qt::black);
        // Only the changed region is rendered and then copied into kept through a clip. The
        // equality below holds only if that region covers every pixel whose colour moved.
        view.render(&part, changed.boundingRect().topLeft(), changed, QWidget::DrawChildren);
        QPainter painter(&kept);
        painter.setClipRegion(changed);
        painter.drawImage(0, 0, part);
        painter.end();
        ASSERT_EQ(kept, painted(view)) << tick;
        // Counts ticks whose area was neither empty nor the whole view, showing that partial
        // repaints really occur.
        partial += !changed.isEmpty() && changed != QRegion(view.rect()) ? 1 : 0;
        unchanged += changed.isEmpty() ? 1 : 0;
    }
    EXPECT_TRUE(view.analyser().settled());
    EXPECT_GT(partial, 20);
    // Once the bars are at rest, ticks change nothing and report an empty area.
    EXPECT_GT(unchanged, 5);
}

TEST(SpectrumView, ClickSwitchesToTheOscilloscopeWithAFlatLineUntilSamplesArrive)
{
    VisTap tap;
    double now = 0;
    SpectrumView view(tap, [&now] { return now; });
    EXPECT_EQ(view.accessibleName(), "Spectrum, reacting to the audio");
    QTest::mouseClick(&view, Qt::LeftButton);
    EXPECT_EQ(view.mode(), SpectrumView::Mode::scope);
    EXPECT_EQ(view.accessibleName(), "Oscilloscope, reacting to the audio");
    QImage image = painted(view);
    // Row 7 of the 16 three-pixel rows spans y 21 to 23, and int(7.5 × 3) = 22 is its middle. The
    // flat line is drawn there before any samples arrive, while y 2 stays black.
    const int middleOfRow7 = int(7.5 * 3);
    EXPECT_NE(image.pixelColor(100, middleOfRow7), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(100, 2), QColor(Qt::black));

    fillWithTones(tap);
    view.setPlaying(true);
    now = 1;
    view.tick();
    // One tick with samples and the clock moved on fills the scope with 75 points.
    EXPECT_EQ(view.scope().size(), 75u);
    QTest::mouseClick(&view, Qt::LeftButton);
    EXPECT_EQ(view.mode(), SpectrumView::Mode::spectrum);
}

// Space, Return and Enter switch the view, and Space is kept from the "Play / Pause" shortcut; a
// key with a command modifier is left to the shortcuts.
TEST(SpectrumView, SpaceReturnAndEnterSwitchTheView)
{
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool switches;
    } cases[] = {
        {"Space", Qt::Key_Space, Qt::NoModifier, true},
        {"Return", Qt::Key_Return, Qt::NoModifier, true},
        {"Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        VisTap tap;
        SpectrumView view(tap, [] { return 0.0; });
        // An ignored ShortcutOverride is sent first; it ends up accepted only if the view claims
        // the key ahead of the application's shortcuts.
        QKeyEvent override(QEvent::ShortcutOverride, test.key, test.modifiers);
        override.ignore();
        QCoreApplication::sendEvent(&view, &override);
        EXPECT_EQ(override.isAccepted(), test.switches);
        // The real key press then shows whether the mode flipped.
        QTest::keyClick(&view, test.key, test.modifiers);
        EXPECT_EQ(view.mode(), test.switches ? SpectrumView::Mode::scope : SpectrumView::Mode::spectrum);
    }
}

TEST(SpectrumView, HiddenViewNeverTicks)
{
    VisTap tap;
    fillWithTones(tap);
    SpectrumView view(tap, [] { return 0.0; });
    view.setPlaying(true);
    // While the view is hidden, playing must not start the timer; 100 ms spans several frames.
    QTest::qWait(100);
    EXPECT_FALSE(view.isTicking());
    EXPECT_EQ(view.ticks(), 0);

    view.show();
    // Showing the view starts ticking.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.ticks() > 0; }, 60000));
    view.hide();
    EXPECT_FALSE(view.isTicking());
    const int ticks = view.ticks();
    QTest::qWait(100);
    EXPECT_EQ(view.ticks(), ticks);
}

TEST(SpectrumView, AfterAPauseTheBarsFallToRestAndTheTimerStops)
{
    VisTap tap;
    fillWithTones(tap);
    // Real monotonic time, because this test runs the view's own timer instead of stepping it.
    SpectrumView view(tap, [] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    });
    view.show();
    view.setPlaying(true);
    // Waits for bar 4 to rise, so that its fall after the pause can be seen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.bars() && (*view.bars())[4].height > 0; }, 60000));
    view.setPlaying(false);
    // Pausing does not stop the timer at once; it keeps ticking while the bars fall.
    EXPECT_TRUE(view.isTicking());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isTicking(); }, 60000));
    EXPECT_TRUE(view.analyser().settled());
    for (const auto& bar : *view.bars()) {
        EXPECT_EQ(bar.height, 0);
        EXPECT_FALSE(bar.peak);
    }
    const int ticks = view.ticks();
    QTest::qWait(100);
    EXPECT_EQ(view.ticks(), ticks);
    view.setPlaying(true);
    // Playing again restarts the timer immediately.
    EXPECT_TRUE(view.isTicking());
}

} // namespace
} // namespace qf
