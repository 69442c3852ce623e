#pragma once

#include "core/Sprite.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace qf {

class Track;

// The classic title marquee: its text, and where each character's glyph goes for a scroll offset.
// A text that fits stands still; a longer one scrolls as a loop with "  ***  " between repetitions.
struct SkinMarquee {
    static constexpr int characterWidth = 5;
    // Pixels per scroll step.
    static constexpr std::int64_t step = 5;

    struct Glyph {
        Sprite sprite;
        int x = 0; // from the marquee's left edge

        bool operator==(const Glyph&) const = default;
    };

    // "ARTIST - TITLE (3:45)".
    static QString text(const Track& track);
    // Each character (grapheme cluster) of a text, as Unicode scalars.
    static std::vector<std::u32string> characters(const QString& text);
    // The glyphs that fall inside a marquee `width` pixels wide at the given offset.
    static std::vector<Glyph> layout(const std::vector<std::u32string>& characters, std::int64_t offset, int width);
    // The offset one step on; it wraps to 0 instead of overflowing.
    static std::int64_t advanced(std::int64_t offset);
};

} // namespace qf
