#pragma once

#include <cstdint>
#include <vector>

namespace qf {

// A decoded bitmap sheet: 32-bit 0xAARRGGBB pixels, rows from the top, origin at the top left.
struct SkinImage {
    struct Size {
        int width = 0;
        int height = 0;

        bool operator==(const Size&) const = default;
    };

    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t pixel(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }

    // The pixels of a rectangle that lies inside the image.
    SkinImage cropped(int x, int y, int cropWidth, int cropHeight) const;

    bool operator==(const SkinImage&) const = default;
};

} // namespace qf
