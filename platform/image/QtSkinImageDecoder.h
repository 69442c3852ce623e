#pragma once

#include "core/SkinImageDecoder.h"

namespace qf {

// Decodes skin bitmaps with Qt's image readers (BMP, PNG and whatever else Qt recognises by content).
class QtSkinImageDecoder : public SkinImageDecoder {
public:
    std::optional<SkinImage> decode(std::span<const std::uint8_t> bytes) const override;
};

} // namespace qf
