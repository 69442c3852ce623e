/*
 * Computes the notch panel's geometry from plain screen values. measure derives the notch gap and
 * band height, chosenScreen picks the first screen with a top inset, panelFrame centres the panel
 * horizontally on that screen, and shape interpolates between the collapsed and expanded sizes for
 * an animation progress value.
 */
#include "app/ui/players/NotchGeometry.h"

#include <algorithm>
#include <cmath>

namespace qf {

NotchGeometry NotchGeometry::measure(const Screen& screen)
{
    NotchGeometry geometry;
    geometry.hasNotch = screen.topInset > 0;
    geometry.centerX = screen.frame.x() + screen.frame.width() / 2.0;
    // If either side's area width is unknown, gap and band keep their defaults, even on a notched
    // screen.
    if (geometry.hasNotch && screen.leftAreaWidth && screen.rightAreaWidth) {
        // For example, a frame 1512 wide with side areas of 662 each gives a gap of 188, and a top
        // inset of 32 gives a band of 32.
        geometry.gap = screen.frame.width() - *screen.leftAreaWidth - *screen.rightAreaWidth;
        geometry.band = screen.topInset;
    }
    return geometry;
}

std::optional<std::size_t> NotchGeometry::chosenScreen(const std::vector<Screen>& screens)
{
    if (screens.empty()) {
        return std::nullopt;
    }
    const auto notched = std::find_if(screens.begin(), screens.end(), [](const Screen& s) { return s.topInset > 0; });
    // With no notched screen, the first screen is chosen.
    return notched == screens.end() ? 0 : static_cast<std::size_t>(notched - screens.begin());
}

QRect NotchGeometry::panelFrame(const Screen& screen)
{
    const NotchGeometry geometry = measure(screen);
    const QSize size = geometry.panelSize();
    // On a notched screen the panel starts at the very top, over the inset; otherwise it starts at
    // the top of the available area.
    const int top = geometry.hasNotch ? screen.frame.top() : screen.available.top();
    const int left = static_cast<int>(std::lround(geometry.centerX - size.width() / 2.0));
    return {QPoint(left, top), size};
}

QSize NotchGeometry::collapsedSize() const
{
    // With a gap of 188 and a band of 32: 188 + 64 = 252 wide by 32 high.
    return {gap + 2 * band, band};
}

QSize NotchGeometry::expandedSize() const
{
    return {std::max(minimumCardWidth, gap + 2 * band), hasNotch ? band + cardHeight : cardHeight};
}

QRect NotchGeometry::shape(double progress) const
{
    // Progress outside 0 to 1 is clamped. At 0.5, each side lies halfway between the collapsed and
    // expanded size, rounded.
    const double t = std::clamp(progress, 0.0, 1.0);
    const QSize from = collapsedSize();
    const QSize to = expandedSize();
    const int width = static_cast<int>(std::lround(from.width() + (to.width() - from.width()) * t));
    const int height = static_cast<int>(std::lround(from.height() + (to.height() - from.height()) * t));
    // Centred horizontally within the panel and anchored at its top, so the shape grows downward
    // and out to both sides.
    return {(panelSize().width() - width) / 2, 0, width, height};
}

} // namespace qf
