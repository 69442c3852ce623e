/*
 * Unit tests for the small frame helpers. They cover timecode and spokenDuration formatting on
 * edge values, the accent taken from artwork colours, and how the Increase Contrast and Reduce
 * Motion preferences change Theme values at the next read. They also cover MonoLabel's casing and
 * tracking, PillButton's pressed fill, IconPainter's symbol coverage, and RefreshScheduler's
 * merging of store changes into one refresh per event-loop pass. Each preference override is reset
 * to nullopt at the end of its test.
 */
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/DisplayPreferences.h"
#include "app/ui/frame/IconPainter.h"
#include "app/ui/frame/MonoLabel.h"
#include "app/ui/frame/PillButton.h"
#include "app/ui/frame/RefreshScheduler.h"
#include "app/ui/frame/TimeText.h"
#include "app/ui/testing/RecordingStore.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qf {
namespace {

TEST(TimeText, ClockTextOfEdgeValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN, both infinities, negatives and negative zero all show 0:00, and fractions are dropped
    // rather than rounded, so 59.9 shows 0:59. Hours appear only from 3600 on and are not padded,
    // while minutes and seconds after an hour take two digits: 45296 = 12 × 3600 + 34 × 60 + 56.
    // For 1e300 the text is what 1e12 seconds would give: 277777777 × 3600 + 46 × 60 + 40.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {nan, "0:00"},
        {inf, "0:00"},
        {-inf, "0:00"},
        {-1, "0:00"},
        {-0.0, "0:00"},
        {0.4, "0:00"},
        {59.9, "0:59"},
        {754, "12:34"},
        {3599.99, "59:59"},
        {3600, "1:00:00"},
        {36000, "10:00:00"},
        {45296, "12:34:56"},
        {1e300, "277777777:46:40"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timecode(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(TimeText, SpokenDurationIsAlwaysPluralAndNeverOutOfRange)
{
    // Both units always take the plural form, even in "1 minutes". NaN and negative input give
    // zero of each, and 1e300 again comes out as 1e12 seconds, since 16666666666 × 60 + 40 = 1e12.
    EXPECT_EQ(spokenDuration(125), QStringLiteral("2 minutes 5 seconds"));
    EXPECT_EQ(spokenDuration(60), QStringLiteral("1 minutes 0 seconds"));
    EXPECT_EQ(spokenDuration(59), QStringLiteral("0 minutes 59 seconds"));
    EXPECT_EQ(spokenDuration(0), QStringLiteral("0 minutes 0 seconds"));
    EXPECT_EQ(spokenDuration(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("0 minutes 0 seconds"));
    EXPECT_EQ(spokenDuration(-5), QStringLiteral("0 minutes 0 seconds"));
    EXPECT_EQ(spokenDuration(1e300), QStringLiteral("16666666666 minutes 40 seconds"));
}

TEST(Theme, AccentFallsBackWithoutReadableArtworkColours)
{
    // No artwork, artwork without colours, and a pair of greys all fall back to the default
    // accent. A strongly red colour moves the accent away from the default and keeps red above
    // green.
    EXPECT_EQ(Theme::accentFor(std::nullopt), Theme::accent());
    EXPECT_EQ(Theme::accentFor(ArtworkRef("https://a/{w}x{h}.jpg", std::nullopt, std::nullopt)), Theme::accent());
    // Greys are never an accent.
    EXPECT_EQ(Theme::accentFor(ArtworkRef("https://a/{w}x{h}.jpg", 0x808080, 0x909090)), Theme::accent());
    const QColor red = Theme::accentFor(ArtworkRef("https://a/{w}x{h}.jpg", 0x101010, 0xC02020));
    EXPECT_NE(red, Theme::accent());
    EXPECT_GT(red.red(), red.green());
}

TEST(Theme, IncreaseContrastChangesMutedAndHairlineAtTheNextRead)
{
    // The values are read again after each override change, so they follow the preference at the
    // next call: muted becomes lighter and the hairline's alpha goes from about 0.12 to about
    // 0.24.
    DisplayPreferences::overrideIncreaseContrast(false);
    EXPECT_EQ(Theme::muted(), QColor(138, 138, 143));
    EXPECT_NEAR(Theme::hairline().alphaF(), 0.12, 0.005);
    DisplayPreferences::overrideIncreaseContrast(true);
    EXPECT_EQ(Theme::muted(), QColor(180, 180, 184));
    EXPECT_NEAR(Theme::hairline().alphaF(), 0.24, 0.005);
    DisplayPreferences::overrideIncreaseContrast(std::nullopt);
}

TEST(Theme, ReduceMotionMakesEveryAnimationLinear)
{
    // With Reduce Motion the motion lasts 150 ms on a linear curve; without it, the curve is not
    // linear.
    DisplayPreferences::overrideReduceMotion(true);
    EXPECT_EQ(Theme::motion().milliseconds, 150);
    EXPECT_EQ(Theme::motion().curve.type(), QEasingCurve::Linear);
    DisplayPreferences::overrideReduceMotion(false);
    EXPECT_NE(Theme::motion().curve.type(), QEasingCurve::Linear);
    DisplayPreferences::overrideReduceMotion(std::nullopt);
}

TEST(Theme, MonoLabelIsUpperCaseAndTracked)
{
    MonoLabel label(QStringLiteral("Playlists"), 10, Theme::muted());
    EXPECT_EQ(label.text(), QStringLiteral("PLAYLISTS"));
    // The expected tracking is 1.2 absolute pixels at size 10, checked within 0.02 to allow for
    // font rounding.
    EXPECT_NEAR(label.font().letterSpacing(), 1.2, 0.02);
    EXPECT_EQ(label.font().letterSpacingType(), QFont::AbsoluteSpacing);
}

TEST(Theme, PillShowsTheDeepAccentExactlyWhilePressed)
{
    PillButton pill(QStringLiteral("Shuffle"));
    pill.resize(pill.sizeHint());
    EXPECT_EQ(pill.objectName(), QStringLiteral("pill"));
    // The sample point is in the lower quarter, 20 pixels left of centre, where the pill's fill is
    // expected rather than its label.
    const QPoint inside(pill.width() / 2, 3 * pill.height() / 4);
    const auto fillAt = [&] { return pill.grab().toImage().pixelColor(inside.x() - 20, inside.y()); };
    EXPECT_EQ(fillAt(), Theme::raised());
    pill.setDown(true);
    // EXPECT_EQ demands the exact deep accent, not a near match.
    EXPECT_EQ(fillAt(), Theme::accentDeep());
    pill.setDown(false);
    EXPECT_EQ(fillAt(), Theme::raised());
}

TEST(IconPainter, EverySymbolTheViewsUseDrawsSomething)
{
    for (const char* name :
         {"play.fill", "pause.fill", "forward.fill", "backward.fill", "heart", "heart.fill", "shuffle", "repeat",
          "repeat.1", "waveform", "moon.stars", "moon.stars.fill", "speaker.wave.2.fill", "slider.horizontal.3",
          "music.note", "xmark", "eject.fill", "ellipsis", "chevron.right.2"}) {
        // Each symbol is drawn in white at 24 pixels, and more than 10 mostly opaque pixels counts
        // as drawn.
        const QImage image = IconPainter::image(QString::fromLatin1(name), 24, Qt::white);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 128;
        EXPECT_GT(inked, 10) << name;
    }
    EXPECT_FALSE(IconPainter::knows(QStringLiteral("no.such.symbol")));
}

TEST(RefreshScheduler, ManyActionsInOnePassCostOneRefresh)
{
    RecordingStore store;
    int refreshes = 0;
    RefreshScheduler scheduler(store, [&] { ++refreshes; });
    // Five changed signals in one pass cause no refresh until the event loop runs, and then
    // exactly one. A later change in a new pass costs a second refresh.
    for (int i = 0; i < 5; ++i)
        emit store.changed();
    EXPECT_EQ(refreshes, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 1);
    emit store.changed();
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 2);
}

} // namespace
} // namespace qf
