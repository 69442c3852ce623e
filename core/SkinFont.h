#pragma once

#include <array>
#include <string_view>

namespace qf {

// The grid of the skin's "text" sheet: cells 5 pixels wide and 6 high, three rows of characters,
// and the folding of any character onto one that has a cell.
struct SkinFont {
    struct Cell {
        int row = 0;
        int column = 0;

        bool operator==(const Cell&) const = default;
    };

    static constexpr int cellWidth = 5;
    static constexpr int cellHeight = 6;
    static constexpr std::array<std::u32string_view, 3> rows{
        U"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"@",
        U"0123456789\u2026.:()-'!_+\\/[]^&%,=$#",
        U"\u00C5\u00D6\u00C4?*",
    };

    static char32_t fold(char32_t character);
    // Only the first Unicode scalar counts; an empty character folds to "?".
    static char32_t fold(std::u32string_view character);
    static Cell cell(char32_t character);
};

} // namespace qf
