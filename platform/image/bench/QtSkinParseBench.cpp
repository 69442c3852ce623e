/*
 * Measures how long a Skin takes to build from a test archive of about a megabyte. The archive's
 * BMP and PNG sheets come from a noisy generator and are decoded with QtSkinImageDecoder.
 */
#include "core/Skin.h"
#include "core/tests/MegabyteSkin.h"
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
            // The grey level steps up every 97 pixels of row-major index and wraps at 256.
            const auto flat = static_cast<int>((x + y * width) / 97 % 256);
            // About one pixel in four is random and opaque, so the sheets do not compress to
            // nothing.
            image.setPixel(x, y, random() % 4 == 0 ? random() | 0xFF000000u : qRgb(flat, flat, flat));
        }
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return Bytes(data.begin(), data.end());
}

Bytes bmp(int width, int height, std::mt19937& random)
{
    return encoded(width, height, "BMP", random);
}

Bytes png(int width, int height, std::mt19937& random)
{
    return encoded(width, height, "PNG", random);
}

void BM_ParseMegabyteSkinWithQt(benchmark::State& state)
{
    const Bytes archive = test::megabyteSkin(bmp, 400, png);
    // One decoder serves every iteration; only the Skin construction is timed.
    const QtSkinImageDecoder decoder;
    for (auto _ : state) {
        Skin skin("bench", archive, decoder);
        benchmark::DoNotOptimize(skin);
    }
    // The archive size is reported beside the time, to check it is near a megabyte.
    state.counters["archive_bytes"] = static_cast<double>(archive.size());
}
BENCHMARK(BM_ParseMegabyteSkinWithQt)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qf
