/*
 * Copies a rectangle, which must lie inside the image, one source row at a time; cropping 3×2 at
 * (2, 1) from a 10-wide image copies pixels 12 to 14 and 22 to 24.
 */
#include "core/SkinImage.h"

namespace qf {

SkinImage SkinImage::cropped(int x, int y, int cropWidth, int cropHeight) const
{
    SkinImage result{cropWidth, cropHeight, {}};
    result.pixels.reserve(static_cast<std::size_t>(cropWidth) * static_cast<std::size_t>(cropHeight));
    for (int row = y; row < y + cropHeight; ++row) {
        const auto start = pixels.begin() + static_cast<std::ptrdiff_t>(row) * width + x;
        result.pixels.insert(result.pixels.end(), start, start + cropWidth);
    }
    return result;
}

} // namespace qf
