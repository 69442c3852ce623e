#include "app/ui/players/NotchGeometry.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using Screen = NotchGeometry::Screen;

// A 1440 by 900 screen with a 25-pixel top bar and no housing.
Screen plainScreen()
{
    return {QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875), 0, std::nullopt, std::nullopt};
}

// A 1512-wide screen whose housing is 32 high, between top areas of `left` and `right`.
Screen notchedScreen(std::optional<int> left, std::optional<int> right)
{
    return {QRect(0, 0, 1512, 982), QRect(0, 32, 1512, 950), 32, left, right};
}

TEST(NotchGeometry, WithoutAHousingHangsThe360By72CardBelowTheTopBar)
{
    const NotchGeometry geometry = NotchGeometry::measure(plainScreen());
    EXPECT_EQ(geometry, (NotchGeometry{false, 720, 12, 26}));
    EXPECT_EQ(geometry.collapsedSize(), QSize(64, 26));
    EXPECT_EQ(geometry.expandedSize(), QSize(360, 72));
    EXPECT_EQ(NotchGeometry::panelFrame(plainScreen()), QRect(540, 25, 360, 72));
    // The band sits at the top centre of the panel.
    EXPECT_EQ(geometry.shape(0), QRect(148, 0, 64, 26));
    EXPECT_EQ(geometry.shape(1), QRect(0, 0, 360, 72));
    EXPECT_EQ(geometry.shape(0.5), QRect(74, 0, 212, 49));
}

TEST(NotchGeometry, AHousingIsWrappedByTheBandAndTheCardOpensBelowIt)
{
    const struct {
        const char* name;
        Screen screen;
        NotchGeometry geometry;
        QSize collapsed;
        QSize expanded;
        QRect panel;
    } cases[] = {
        {"side areas 600 + 600",
         notchedScreen(600, 600),
         {true, 756, 312, 32},
         {376, 32},
         {376, 104},
         QRect(568, 0, 376, 104)},
        {"narrow housing",
         notchedScreen(700, 700),
         {true, 756, 112, 32},
         {176, 32},
         {360, 104},
         QRect(576, 0, 360, 104)},
        {"no top areas reported",
         notchedScreen(std::nullopt, 600),
         {true, 756, 12, 26},
         {64, 26},
         {360, 98},
         QRect(576, 0, 360, 98)},
    };
    for (const auto& c : cases) {
        const NotchGeometry geometry = NotchGeometry::measure(c.screen);
        EXPECT_EQ(geometry, c.geometry) << c.name;
        EXPECT_EQ(geometry.collapsedSize(), c.collapsed) << c.name;
        EXPECT_EQ(geometry.expandedSize(), c.expanded) << c.name;
        EXPECT_EQ(geometry.panelSize(), c.expanded) << c.name;
        // Hanging from the very top of the screen, not from below the top bar.
        EXPECT_EQ(NotchGeometry::panelFrame(c.screen), c.panel) << c.name;
    }
}

TEST(NotchGeometry, PicksTheFirstScreenWithAHousingElseTheFirst)
{
    Screen right = plainScreen();
    right.frame.translate(1440, 0);
    right.available.translate(1440, 0);
    Screen notched = notchedScreen(600, 600);
    notched.frame.translate(-1512, 0);

    EXPECT_EQ(NotchGeometry::chosenScreen({}), std::nullopt);
    EXPECT_EQ(NotchGeometry::chosenScreen({plainScreen(), right}), 0u);
    EXPECT_EQ(NotchGeometry::chosenScreen({plainScreen(), notched, notched}), 1u);
    // The centre follows the chosen screen's frame.
    EXPECT_EQ(NotchGeometry::measure(right).centerX, 2160);
    EXPECT_EQ(NotchGeometry::panelFrame(notched).topLeft(), QPoint(-944, 0));
}

} // namespace
} // namespace qf
