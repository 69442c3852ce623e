#pragma once

#include "core/tests/TestZip.h"

#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace qf::test {

// Encodes one sheet as image file bytes; the generator adds the noise that makes it pack like a skin.
using SheetEncoder = std::function<Bytes(int width, int height, std::mt19937& random)>;

// About 1 MB: the main window's sheets, other windows' sheets the reader skips, the text files and a
// stored extra sheet of `extraSide` squared. With `png` given, every third sheet is a stored PNG.
inline Bytes megabyteSkin(const SheetEncoder& bmp, int extraSide, const SheetEncoder& png = {})
{
    std::mt19937 random(7);
    TestZip zip;
    const std::vector<std::tuple<std::string, int, int>> sheets{
        {"main", 275, 116},   {"cbuttons", 136, 36}, {"titlebar", 344, 87}, {"shufrep", 92, 85},  {"posbar", 307, 10},
        {"volume", 68, 433},  {"balance", 68, 433},  {"monoster", 58, 24},  {"playpaus", 42, 9},  {"numbers", 99, 13},
        {"nums_ex", 108, 13}, {"text", 155, 18},     {"eqmain", 275, 315},  {"pledit", 280, 186}, {"eq_ex", 275, 82},
        {"gen", 194, 109},    {"mb", 233, 119},      {"video", 233, 119},   {"genex", 98, 48},    {"avs", 97, 188},
    };
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const auto& [stem, width, height] = sheets[i];
        if (png && i % 3 == 2) {
            zip.stored("Skin/" + stem + ".png", png(width, height, random));
        } else {
            zip.deflated("Skin/" + stem + ".bmp", bmp(width, height, random));
        }
    }
    zip.deflated("Skin/viscolor.txt", bytesOf("0,0,0\n24,33,41\n239,49,16\n206,41,16\n"));
    zip.deflated("Skin/region.txt",
                 bytesOf("[Normal]\nNumPoints=8\nPointList=0,1 275,1 275,14 273,14 273,115 2,115 2,14 0,14\n"));
    zip.stored("Skin/extra.bmp", bmp(extraSide, extraSide, random));
    return zip.bytes();
}

} // namespace qf::test
