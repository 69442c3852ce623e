#pragma once

#include "core/SkinImage.h"

#include <cstdint>
#include <optional>
#include <span>

namespace qf {

// Decodes the first image of BMP or PNG bytes without a type hint. The core stays free of image
// libraries; the platform layer supplies the implementation.
class SkinImageDecoder {
public:
    // Sheets of a classic skin are a few hundred pixels wide; anything larger than this on a side
    // is refused before its pixels are decoded.
    static constexpr int maxSide = 2048;

    virtual ~SkinImageDecoder() = default;

    // At most the top left `keep` of the image, the part a skin's sprites read; nothing when the
    // bytes are not a decodable image or it is larger than maxSide on a side.
    virtual std::optional<SkinImage> decode(std::span<const std::uint8_t> bytes, SkinImage::Size keep) const = 0;
};

} // namespace qf
