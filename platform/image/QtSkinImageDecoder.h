#pragma once

#include "core/SkinImageDecoder.h"

#include <QImage>

namespace qf {

// Decodes skin bitmaps with Qt's own BMP and PNG readers, chosen by the file's first bytes.
class QtSkinImageDecoder : public SkinImageDecoder {
public:
    std::optional<SkinImage> decode(std::span<const std::uint8_t> bytes, SkinImage::Size keep) const override;

    // A copy of a decoded sheet or sprite for drawing.
    static QImage toQImage(const SkinImage& image);
};

} // namespace qf
