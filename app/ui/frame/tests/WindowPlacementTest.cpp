/*
 * Tests WindowPlacement's geometry. fitted moves a frame rectangle into an available screen area
 * and shrinks it where it is larger. placement does the same for a client size plus window
 * decorations, centring the frame when no saved position exists and keeping a saved position that
 * fits. fitOnScreen applies this to a real widget and lowers its minimum width where the screen is
 * narrower. An empty available area leaves the input as it was in the cases tested.
 */
#include "app/ui/frame/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace qf {
namespace {

TEST(WindowPlacement, AFrameIsMovedAndShrunkIntoTheAvailableArea)
{
    struct Case {
        const char* name;
        QRect frame;
        QRect available;
        QRect expected;
    };
    const QRect fullHd(0, 0, 1920, 1200);
    // 1920x1200 at a scale factor of 2, with a 32-pixel panel at the top.
    const QRect scaled(0, 16, 960, 584);
    // Past the edges, the frame moves to x = 1920 − 1180 = 740 and y = 1200 − 760 = 440 without
    // changing size. A frame larger than the scaled area is cut to 960x584 and placed at its
    // corner. On the second screen, x is pushed to that screen's left edge at 1920, while y stays.
    const std::vector<Case> cases = {
        {"fits already", {100, 100, 1180, 760}, fullHd, {100, 100, 1180, 760}},
        {"past the right and bottom edges", {1000, 800, 1180, 760}, fullHd, {740, 440, 1180, 760}},
        {"above and left of the screen", {-300, -50, 1180, 760}, fullHd, {0, 0, 1180, 760}},
        {"larger than the screen at scale 2", {-110, -80, 1180, 760}, scaled, {0, 16, 960, 584}},
        {"taller only", {200, 0, 600, 900}, scaled, {200, 16, 600, 584}},
        {"on a second screen to the right", {1800, 100, 1180, 760}, {1920, 0, 1280, 1024}, {1920, 100, 1180, 760}},
        {"no screen area", {5, 5, 1180, 760}, QRect(), {5, 5, 1180, 760}},
    };
    for (const Case& c : cases) {
        const QRect fitted = WindowPlacement::fitted(c.frame, c.available);
        EXPECT_EQ(fitted, c.expected) << c.name;
        // Containment is checked only when there is an area to be contained in.
        if (!c.available.isEmpty()) {
            EXPECT_TRUE(c.available.contains(fitted)) << c.name;
        }
    }
}

TEST(WindowPlacement, TheFrameWithItsDecorationsFitsAndASavedFramePositionIsKept)
{
    using Placement = WindowPlacement::Placement;
    struct Case {
        const char* name;
        QSize client;
        QMargins decorations;
        std::optional<QPoint> framePosition;
        QRect available;
        Placement expected;
    };
    // Openbox's decorations: a 20-pixel title bar, a 1-pixel border and a 4-pixel handle below.
    const QMargins openbox(1, 20, 1, 5);
    const QRect small(0, 0, 1366, 768);
    // 1920x1200 at a scale factor of 2, where the same decorations count half.
    const QRect scaled(0, 0, 960, 600);
    // Worked first case: the frame would be 1182x785, taller than 768, so the client height
    // becomes 768 − 25 = 743 and x is centred at (1366 − 1182) / 2 = 92. In the "past the bottom"
    // case, 160 + 625 = 785 overruns 768 by 17, so the frame moves to 143. With no decorations,
    // 1180x760 centres at (93, 4).
    const std::vector<Case> cases = {
        {"centred, the title bar's height taken from the window",
         {1180, 760},
         openbox,
         std::nullopt,
         small,
         {{92, 0}, {1180, 743}}},
        {"centred at scale 2", {1180, 760}, QMargins(1, 10, 1, 3), std::nullopt, scaled, {{0, 0}, {958, 587}}},
        {"a saved frame that fits opens where it was",
         {900, 600},
         openbox,
         QPoint(260, 260),
         {0, 0, 1920, 1200},
         {{260, 260}, {900, 600}}},
        {"a saved frame past the bottom moves up by its decorations too",
         {900, 600},
         openbox,
         QPoint(260, 160),
         small,
         {{260, 143}, {900, 600}}},
        {"no decorations", {1180, 760}, QMargins(), std::nullopt, small, {{93, 4}, {1180, 760}}},
        {"no screen", {1180, 760}, openbox, QPoint(5, 5), QRect(), {{5, 5}, {1180, 760}}},
    };
    for (const Case& c : cases) {
        const Placement placed = WindowPlacement::placement(c.client, c.decorations, c.framePosition, c.available);
        EXPECT_EQ(placed.framePosition, c.expected.framePosition) << c.name;
        EXPECT_EQ(placed.clientSize, c.expected.clientSize) << c.name;
        if (!c.available.isEmpty()) {
            // The frame checked is the client grown by the decorations, which is what actually
            // occupies the screen.
            EXPECT_TRUE(c.available.contains(QRect(placed.framePosition, placed.clientSize.grownBy(c.decorations))))
                << c.name;
        }
    }
}

TEST(WindowPlacement, TheFirstWindowFitsItsScreenEvenBelowItsMinimumSize)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    // The minimum width is set 20 pixels wider than the screen. fitOnScreen is expected to lower
    // it to the available width so the frame fits.
    window.setMinimumSize(available.width() + 20, 520);
    window.resize(available.width() + 400, available.height() + 300);
    WindowPlacement::fitOnScreen(window, std::nullopt, QMargins());
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    EXPECT_EQ(window.minimumWidth(), available.width());
}

} // namespace
} // namespace qf
