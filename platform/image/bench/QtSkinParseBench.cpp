#include "core/Skin.h"
#include "core/tests/TestZip.h"
#include "platform/image/QtSkinImageDecoder.h"

#include <QBuffer>
#include <QImage>

#include <random>

#include <benchmark/benchmark.h>

namespace qf {
namespace {

using test::Bytes;

// Skin-like content: flat areas with some noise, so the sheets pack as real skins do.
Bytes encoded(int width, int height, const char* format, std::mt19937& random)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto flat = static_cast<int>((x + y * width) / 97 % 256);
            image.setPixel(x, y, random() % 4 == 0 ? random() | 0xFF000000u : qRgb(flat, flat, flat));
        }
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return Bytes(data.begin(), data.end());
}

// About 1 MB: the main window's sheets as BMP and PNG, other windows' sheets the reader skips, and
// the text files.
Bytes megabyteSkin()
{
    std::mt19937 random(7);
    test::TestZip zip;
    const std::vector<std::tuple<std::string, int, int>> sheets{
        {"main", 275, 116},   {"cbuttons", 136, 36}, {"titlebar", 344, 87}, {"shufrep", 92, 85},  {"posbar", 307, 10},
        {"volume", 68, 433},  {"balance", 68, 433},  {"monoster", 58, 24},  {"playpaus", 42, 9},  {"numbers", 99, 13},
        {"nums_ex", 108, 13}, {"text", 155, 18},     {"eqmain", 275, 315},  {"pledit", 280, 186}, {"eq_ex", 275, 82},
        {"gen", 194, 109},    {"mb", 233, 119},      {"video", 233, 119},   {"genex", 98, 48},    {"avs", 97, 188},
    };
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const auto& [stem, width, height] = sheets[i];
        if (i % 3 == 2) {
            zip.stored("Skin/" + stem + ".png", encoded(width, height, "PNG", random));
        } else {
            zip.deflated("Skin/" + stem + ".bmp", encoded(width, height, "BMP", random));
        }
    }
    zip.deflated("Skin/viscolor.txt", test::bytesOf("0,0,0\n24,33,41\n239,49,16\n206,41,16\n"));
    zip.deflated("Skin/region.txt",
                 test::bytesOf("[Normal]\nNumPoints=8\nPointList=0,1 275,1 275,14 273,14 273,115 2,115 2,14 0,14\n"));
    zip.stored("Skin/extra.bmp", encoded(400, 400, "BMP", random));
    return zip.bytes();
}

void BM_ParseMegabyteSkinWithQt(benchmark::State& state)
{
    const Bytes archive = megabyteSkin();
    const QtSkinImageDecoder decoder;
    for (auto _ : state) {
        Skin skin("bench", archive, decoder);
        benchmark::DoNotOptimize(skin);
    }
    state.counters["archive_bytes"] = static_cast<double>(archive.size());
}
BENCHMARK(BM_ParseMegabyteSkinWithQt)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qf
