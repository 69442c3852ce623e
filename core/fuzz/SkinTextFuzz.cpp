// Any text as a skin's viscolor.txt and region.txt.
#include "core/Skin.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Every parser gets the same text; the WindowShade region is checked against a height of 14,
    // not the full window height.
    qf::Skin::parseVisColors(text);
    qf::Skin::parseRegion(text, "Normal", qf::Skin::windowWidth, qf::Skin::windowHeight);
    qf::Skin::parseRegion(text, "WindowShade", qf::Skin::windowWidth, 14);
    return 0;
}
