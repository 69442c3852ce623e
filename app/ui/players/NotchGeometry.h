#pragma once

#include <QRect>
#include <QSize>

#include <cstddef>
#include <optional>
#include <vector>

namespace qf {

// The measures of the notch player's shape on one screen, and where its panel goes. Pure: the
// screens come in as plain measures, so notched screens can be worked out on any machine.
struct NotchGeometry {
    // What is known of a screen, top-down, in logical pixels.
    struct Screen {
        QRect frame;
        // The frame without the top bar and other reserved areas.
        QRect available;
        // The height of the camera housing; 0 without one.
        int topInset = 0;
        // The widths of the top bar's areas left and right of the housing, when the screen reports them.
        std::optional<int> leftAreaWidth;
        std::optional<int> rightAreaWidth;
    };

    static constexpr int cardHeight = 72;
    static constexpr int minimumCardWidth = 360;

    bool hasNotch = false;
    // The horizontal centre of the screen's frame.
    double centerX = 0;
    // The housing's width: the space between the two top areas.
    int gap = 12;
    // The height of the band that wraps the housing.
    int band = 26;

    bool operator==(const NotchGeometry&) const = default;

    static NotchGeometry measure(const Screen& screen);
    // The first screen with a housing, else the first; none without screens.
    static std::optional<std::size_t> chosenScreen(const std::vector<Screen>& screens);
    // The panel on that screen: hanging from the very top with a housing, else from just below the top bar.
    static QRect panelFrame(const Screen& screen);

    QSize collapsedSize() const;
    QSize expandedSize() const;
    // The panel always has the expanded size.
    QSize panelSize() const { return expandedSize(); }
    // The black shape inside the panel, `progress` of the way from collapsed (0) to expanded (1),
    // centred and touching the top.
    QRect shape(double progress) const;
};

} // namespace qf
