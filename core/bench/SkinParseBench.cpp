/*
 * Times building a Skin from a generated archive of about a megabyte, with a small 24-bit BMP
 * decoder doing the image decoding. bmp makes the image sheets that test::megabyteSkin packs into
 * the archive, and each timed iteration parses that same archive again.
 */
#include "core/Skin.h"
#include "core/tests/MegabyteSkin.h"

#include <random>

#include <benchmark/benchmark.h>

namespace qf {
namespace {

using test::Bytes;

// Reads uncompressed 24-bit BMPs, bottom-up rows padded to four bytes: about the work a platform
// decoder does, without linking one.
class Bmp24Decoder : public SkinImageDecoder {
public:
    std::optional<SkinImage> decode(std::span<const std::uint8_t> bytes) const override
    {
        if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
            return std::nullopt;
        }
        // Width and height are read as 16-bit little-endian values from the info header.
        const int width = bytes[18] | bytes[19] << 8;
        const int height = bytes[22] | bytes[23] << 8;
        // Rows are padded to a multiple of four bytes: width 5 needs 15 bytes, which rounds up to
        // 16.
        const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
        if (width > maxSide || height > maxSide || bytes.size() < 54 + stride * static_cast<std::size_t>(height)) {
            return std::nullopt;
        }
        SkinImage image{width, height, {}};
        image.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        // The file stores rows bottom-up, so starting from the last stored row gives the pixels
        // top-down; each BGR triple becomes an opaque ARGB word.
        for (int y = height - 1; y >= 0; --y) {
            const std::uint8_t* row = bytes.data() + 54 + stride * static_cast<std::size_t>(y);
            for (int x = 0; x < width; ++x, row += 3) {
                image.pixels.push_back(0xFF000000u | std::uint32_t{row[2]} << 16 | std::uint32_t{row[1]} << 8 | row[0]);
            }
        }
        return image;
    }
};

// Sheets of skin-like content: flat areas with some noise, so they pack as real skins do.
Bytes bmp(int width, int height, std::mt19937& random)
{
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    Bytes bytes(54 + stride * static_cast<std::size_t>(height), 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    // Header fields: pixel data offset 54, info header size 40, one plane, 24 bits per pixel.
    bytes[10] = 54;
    bytes[14] = 40;
    bytes[18] = static_cast<std::uint8_t>(width);
    bytes[19] = static_cast<std::uint8_t>(width >> 8);
    bytes[22] = static_cast<std::uint8_t>(height);
    bytes[23] = static_cast<std::uint8_t>(height >> 8);
    bytes[26] = 1;
    bytes[28] = 24;
    for (std::size_t i = 54; i < bytes.size(); ++i) {
        // About one byte in four is random; the rest follow i / 97, which gives runs of equal
        // bytes.
        bytes[i] = random() % 4 == 0 ? static_cast<std::uint8_t>(random()) : static_cast<std::uint8_t>(i / 97);
    }
    return bytes;
}

void BM_ParseMegabyteSkin(benchmark::State& state)
{
    const Bytes archive = test::megabyteSkin(bmp, 330);
    const Bmp24Decoder decoder;
    for (auto _ : state) {
        Skin skin("bench", archive, decoder);
        benchmark::DoNotOptimize(skin);
    }
    state.counters["archive_bytes"] = static_cast<double>(archive.size());
}
BENCHMARK(BM_ParseMegabyteSkin)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qf
