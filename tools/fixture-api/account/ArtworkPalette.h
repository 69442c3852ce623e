#pragma once

#include <cstdint>
#include <string_view>

namespace qf::fixture {

// The colours of one generated cover, derived from its key (0xRRGGBB): a background and four
// text colours that read well on it, as the web API reports them.
struct ArtworkPalette {
    std::uint32_t background = 0;
    std::uint32_t accent = 0;
    std::uint32_t text1 = 0;
    std::uint32_t text2 = 0;
    std::uint32_t text3 = 0;
    std::uint32_t text4 = 0;

    static ArtworkPalette forKey(std::string_view key);
    bool operator==(const ArtworkPalette&) const = default;
};

} // namespace qf::fixture
