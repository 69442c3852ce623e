#pragma once

#include "core/SkinImageDecoder.h"
#include "core/tests/TestZip.h"

#include <algorithm>
#include <cstring>

namespace qf::test {

// Stands in for the platform's image decoder: "FAKE", a tag byte, then width and height as 16-bit
// little-endian values. Each pixel tells its tag and place, so crops can be checked.
class FakeSkinImageDecoder : public SkinImageDecoder {
public:
    static Bytes image(std::uint8_t tag, int width, int height)
    {
        Bytes bytes{'F', 'A', 'K', 'E', tag};
        TestZip::put16(bytes, static_cast<std::uint32_t>(width));
        TestZip::put16(bytes, static_cast<std::uint32_t>(height));
        return bytes;
    }

    static std::uint32_t pixel(std::uint8_t tag, int x, int y)
    {
        return 0xFF000000u | (std::uint32_t{tag} << 20) | (static_cast<std::uint32_t>(x) << 10) |
               static_cast<std::uint32_t>(y);
    }

    std::optional<SkinImage> decode(std::span<const std::uint8_t> bytes, SkinImage::Size keep) const override
    {
        if (bytes.size() != 9 || std::memcmp(bytes.data(), "FAKE", 4) != 0) {
            return std::nullopt;
        }
        const std::uint8_t tag = bytes[4];
        SkinImage image{bytes[5] | bytes[6] << 8, bytes[7] | bytes[8] << 8, {}};
        // 'B': a decoder that ignores the size limit and what to keep; 'L': one that lies about its
        // pixel count.
        if (tag != 'B') {
            if (image.width > maxSide || image.height > maxSide) {
                return std::nullopt;
            }
            image.width = std::min(image.width, keep.width);
            image.height = std::min(image.height, keep.height);
        }
        if (tag == 'L') {
            return image;
        }
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                image.pixels.push_back(pixel(tag, x, y));
            }
        }
        return image;
    }
};

} // namespace qf::test
