#pragma once

#include <array>

namespace qf {

// Where the classic main window's pieces go, in window coordinates: origin top left, y down,
// one unit per skin pixel.
struct SkinLayout {
    struct Size {
        double width = 0;
        double height = 0;
    };
    struct Rect {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;

        bool operator==(const Rect&) const = default;
    };

    static constexpr Size size{275, 116};
    // How far the position slider's thumb travels along `position`.
    static constexpr double positionTravel = 219;
    // The clock: two minute digits, then two second digits.
    static constexpr std::array<Rect, 4> timeDigits{
        {{48, 26, 9, 13}, {60, 26, 9, 13}, {78, 26, 9, 13}, {90, 26, 9, 13}}};

    static constexpr Rect titleBar{0, 0, 275, 14};
    static constexpr Rect close{264, 3, 9, 9};
    static constexpr Rect status{26, 28, 9, 9};
    static constexpr Rect workIndicator{24, 28, 3, 9};
    static constexpr Rect minusEx{36, 26, 9, 13};
    static constexpr Rect marquee{111, 27, 154, 6};
    static constexpr Rect kbps{111, 43, 15, 6};
    static constexpr Rect khz{156, 43, 10, 6};
    static constexpr Rect visualizer{24, 43, 76, 16};
    static constexpr Rect mono{212, 41, 27, 12};
    static constexpr Rect stereo{239, 41, 29, 12};
    static constexpr Rect volume{107, 57, 68, 13};
    static constexpr Rect balance{177, 57, 38, 13};
    static constexpr Rect eqButton{219, 58, 23, 12};
    static constexpr Rect playlistButton{242, 58, 23, 12};
    static constexpr Rect position{16, 72, 248, 10};
    static constexpr Rect previous{16, 88, 23, 18};
    static constexpr Rect play{39, 88, 23, 18};
    static constexpr Rect pause{62, 88, 23, 18};
    static constexpr Rect stop{85, 88, 23, 18};
    static constexpr Rect next{108, 88, 22, 18};
    static constexpr Rect eject{136, 89, 22, 16};
    static constexpr Rect shuffle{164, 89, 47, 15};
    static constexpr Rect repeatButton{210, 89, 28, 15};
};

} // namespace qf
