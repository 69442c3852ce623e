#pragma once

#include "core/SkinImageDecoder.h"

#include <QImage>

namespace qf {

// Decodes skin bitmaps with Qt's image readers (BMP, PNG and whatever else Qt recognises by content).
class QtSkinImageDecoder : public SkinImageDecoder {
public:
    std::optional<SkinImage> decode(std::span<const std::uint8_t> bytes) const override;

    // A copy of a decoded sheet or sprite for drawing.
    static QImage toQImage(const SkinImage& image);
};

} // namespace qf
