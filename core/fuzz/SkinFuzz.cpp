// Any bytes as a classic skin archive, with images decoded by the tests' fake decoder so the
// fuzzer reaches the sprite cutting, the colours and the window mask.
#include "core/Skin.h"
#include "core/tests/FakeSkinImageDecoder.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const qf::test::FakeSkinImageDecoder decoder;
    try {
        qf::Skin skin("fuzz", qf::SkinArchive::Bytes(data, data + size), decoder);
    } catch (const qf::Skin::Failure&) {
    }
    return 0;
}
