// Any bytes as a classic skin archive with the real image decoder, and any bytes as one image.
#include "core/Skin.h"
#include "platform/image/QtSkinImageDecoder.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const qf::QtSkinImageDecoder decoder;
    decoder.decode(std::span(data, size), {qf::SkinImageDecoder::maxSide, qf::SkinImageDecoder::maxSide});
    try {
        qf::Skin skin("fuzz", qf::SkinArchive::Bytes(data, data + size), decoder);
    } catch (const qf::Skin::Failure&) {
    }
    return 0;
}
