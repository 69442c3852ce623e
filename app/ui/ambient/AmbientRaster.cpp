/*
 * Integer pixel routines over 32-bit premultiplied ARGB images that upscale the small field and
 * lay sprites and grain on it. Upscaling takes two passes: scaleAcross widens every row of the
 * small image to full width, then scaleDown or scaleDownUnder blends two of those rows for each
 * output row of an area. scaleDownUnder adds the grain tile onto a field already faded by the
 * grain's keep, tileOver lays the grain over pixels already written, and drawScaled blends one
 * sprite over an area with bilinear sampling. Each `out` image holds `area` starting at its own
 * top left, and the caller sizes it. The heavy loops work on plain bytes, all four channels alike,
 * so they vectorise.
 */
#include "app/ui/ambient/AmbientRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qf {

namespace {

// Where output pixel `x` samples the small image: the pixel at or before its centre, the next one
// (both clamped to the image) and the weight of the next one in 256ths.
struct Sample {
    // Clamped to the image, so at the edges both samples can be the same pixel.
    int first;
    int second;
    std::uint16_t weight;
};

// Example with factor 8: x = 4 gives position 1, first 0 and weight 16, so 1/16 of the next pixel,
// matching a centre at 4.5 / 8 − 0.5. x = 0 gives position −7, first −1 and weight 144, and both
// samples clamp to 0.
Sample sampleFor(int x, int factor, int length)
{
    // Centre (x + 0.5) / factor - 0.5 in units of 1 / (2 factor).
    const int position = 2 * x + 1 - factor;
    const int span = 2 * factor;
    // Division that rounds towards minus infinity, so the pixels left of the first centre fall
    // before pixel 0 and are not truncated onto it.
    const int first = position >= 0 ? position / span : -((-position + span - 1) / span);
    // The remainder is at most 2·factor − 1, so the weight stays below 256: at most 240 when the
    // factor is 8.
    const auto weight = static_cast<std::uint16_t>((position - first * span) * 128 / factor);
    return {std::clamp(first, 0, length - 1), std::clamp(first + 1, 0, length - 1), weight};
}

// The per-byte loops, compiled also for wider vector units and chosen by the processor at load time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define Vectorised [[gnu::target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")]]
#else
#define Vectorised
#endif

// a + (b - a) * weight / 256 for each byte, rounded.
Vectorised void mixBytes(std::uint8_t* __restrict out, const std::uint8_t* __restrict a,
                         const std::uint8_t* __restrict b, std::uint16_t weight, int count)
{
    // Because the weight is below 256, a·keep + b·weight + 128 is at most 255·256 + 128 = 65408
    // and fits in 16 bits.
    const auto keep = static_cast<std::uint16_t>(256 - weight);
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(a[i] * keep + b[i] * weight + 128) >> 8);
}

// base + a + (b - a) * weight / 256 for each byte, rounded.
Vectorised void mixBytesOnto(std::uint8_t* __restrict out, const std::uint8_t* __restrict a,
                             const std::uint8_t* __restrict b, const std::uint8_t* __restrict base,
                             std::uint16_t weight, int count)
{
    const auto keep = static_cast<std::uint16_t>(256 - weight);
    for (int i = 0; i < count; ++i)
        out[i] =
            static_cast<std::uint8_t>(base[i] + (static_cast<std::uint16_t>(a[i] * keep + b[i] * weight + 128) >> 8));
}

// a + (b - a) * weight / 256 for each byte with a weight of its own, rounded.
Vectorised void mixBytesWeighted(std::uint8_t* __restrict out, const std::uint8_t* __restrict a,
                                 const std::uint8_t* __restrict b, const std::uint8_t* __restrict weights, int count)
{
    for (int i = 0; i < count; ++i) {
        const auto weight = static_cast<std::uint16_t>(weights[i]);
        const auto keep = static_cast<std::uint16_t>(256 - weight);
        out[i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(a[i] * keep + b[i] * weight + 128) >> 8);
    }
}

// value * keep / 255 for each byte, rounded as Qt rounds it.
Vectorised void fadeBytes(std::uint8_t* __restrict out, const std::uint8_t* __restrict values, std::uint16_t keep,
                          int count)
{
    for (int i = 0; i < count; ++i) {
        const auto scaled = static_cast<std::uint16_t>(values[i] * keep + 128);
        // Adding the high byte before the shift divides by 255 with rounding: 255 at keep 242
        // gives 61838, then 62079 >> 8 = 242.
        out[i] = static_cast<std::uint8_t>((scaled + (scaled >> 8)) >> 8);
    }
}

// base + value * keep / 255 for each byte, the product rounded as Qt rounds it.
Vectorised void fadeBytesOnto(std::uint8_t* __restrict values, const std::uint8_t* __restrict base, std::uint16_t keep,
                              int count)
{
    for (int i = 0; i < count; ++i) {
        const auto scaled = static_cast<std::uint16_t>(values[i] * keep + 128);
        values[i] = static_cast<std::uint8_t>(base[i] + ((scaled + (scaled >> 8)) >> 8));
    }
}

int wrap(int value, int length)
{
    // A remainder that is always in range, even for negative values: wrap(−3, 128) = 125.
    return ((value % length) + length) % length;
}

} // namespace

void AmbientRaster::fade(const QImage& image, int keep, QImage& out)
{
    // Every channel is scaled, which for premultiplied pixels fades the image as a whole. `out`
    // must be at least as large as `image`.
    for (int y = 0; y < image.height(); ++y)
        fadeBytes(out.scanLine(y), image.constScanLine(y), static_cast<std::uint16_t>(keep), 4 * image.width());
}

void AmbientRaster::scaleAcross(const QImage& small, int factor, QImage& across)
{
    // Each row's two neighbours of every output pixel are gathered side by side first, so the
    // mixing runs over plain byte rows, which vectorises.
    const auto width = static_cast<std::size_t>(across.width());
    // The sample table is built once and serves every row; only the pixels it names are gathered
    // again per row.
    std::vector<std::uint32_t> firsts(width);
    std::vector<std::uint32_t> seconds(width);
    std::vector<Sample> columns(width);
    std::vector<std::uint8_t> weights(4 * width);
    for (std::size_t x = 0; x < width; ++x) {
        columns[x] = sampleFor(static_cast<int>(x), factor, small.width());
        // Weights run from 0 to 255.
        std::fill_n(weights.begin() + static_cast<std::ptrdiff_t>(4 * x), 4,
                    static_cast<std::uint8_t>(columns[x].weight));
    }
    // Only the width changes here: `across` needs as many rows as `small`, and its columns follow
    // sampleFor at `factor`.
    for (int y = 0; y < small.height(); ++y) {
        const auto* source = reinterpret_cast<const std::uint32_t*>(small.constScanLine(y));
        for (std::size_t x = 0; x < width; ++x) {
            firsts[x] = source[columns[x].first];
            seconds[x] = source[columns[x].second];
        }
        mixBytesWeighted(across.scanLine(y), reinterpret_cast<const std::uint8_t*>(firsts.data()),
                         reinterpret_cast<const std::uint8_t*>(seconds.data()), weights.data(),
                         static_cast<int>(4 * width));
    }
}

void AmbientRaster::scaleDown(const QImage& across, int factor, const QRect& area, QImage& out)
{
    // The area is in full-size coordinates. Its width is clipped to the right edge of `across`,
    // and an area starting left of zero draws nothing.
    const int width = std::min(area.right(), across.width() - 1) - area.left() + 1;
    if (width <= 0 || area.left() < 0)
        return;
    for (int y = 0; y < area.height(); ++y) {
        // The vertical interpolation uses the same rule as the horizontal one, so the two passes
        // together are bilinear at `factor`.
        const Sample row = sampleFor(area.top() + y, factor, across.height());
        mixBytes(out.scanLine(y), across.constScanLine(row.first) + 4 * area.left(),
                 across.constScanLine(row.second) + 4 * area.left(), row.weight, 4 * width);
    }
}

void AmbientRaster::scaleDownUnder(const QImage& faded, const QImage& tile, int factor, const QRect& area, QImage& out)
{
    const int width = std::min(area.right(), faded.width() - 1) - area.left() + 1;
    if (width <= 0 || area.left() < 0 || tile.isNull())
        return;
    // The tile is addressed by window position, not by the area's own origin, so a pixel gets the
    // same grain whichever rectangle repaints it.
    const int firstColumn = wrap(area.left(), tile.width());
    for (int y = 0; y < area.height(); ++y) {
        const Sample row = sampleFor(area.top() + y, factor, faded.height());
        const uchar* upper = faded.constScanLine(row.first) + 4 * area.left();
        const uchar* lower = faded.constScanLine(row.second) + 4 * area.left();
        const uchar* tileRow = tile.constScanLine(wrap(area.top() + y, tile.height()));
        uchar* target = out.scanLine(y);
        int column = firstColumn;
        // Runs break at the tile's right edge: with a 128-wide tile, an area 20 wide starting at
        // column 120 takes 8 pixels from column 120 and then 12 from column 0.
        for (int x = 0; x < width;) {
            const int run = std::min(width - x, tile.width() - column);
            mixBytesOnto(target + 4 * x, upper + 4 * x, lower + 4 * x, tileRow + 4 * column, row.weight, 4 * run);
            x += run;
            column = 0;
        }
    }
}

void AmbientRaster::tileOver(const QImage& tile, int keep, const QRect& area, QImage& out)
{
    if (tile.isNull())
        return;
    const int firstColumn = wrap(area.left(), tile.width());
    for (int y = 0; y < area.height(); ++y) {
        const uchar* tileRow = tile.constScanLine(wrap(area.top() + y, tile.height()));
        uchar* target = out.scanLine(y);
        int column = firstColumn;
        for (int x = 0; x < area.width();) {
            const int run = std::min(area.width() - x, tile.width() - column);
            // With `keep` = 255 minus the tile's alpha, as with the grain overlay, this amounts to
            // laying the premultiplied tile over the target.
            fadeBytesOnto(target + 4 * x, tileRow + 4 * column, static_cast<std::uint16_t>(keep), 4 * run);
            x += run;
            column = 0;
        }
    }
}

void AmbientRaster::drawScaled(const QImage& image, const QRectF& box, qreal opacity, const QRect& area, QImage& out)
{
    // QRectF::right() is left plus width, hence the −1 for the inclusive QRect: a box from 10.4, 5
    // wide, covers columns 10 to 14.
    const QRect covered = QRect(QPoint(qRound(box.left()), qRound(box.top())),
                                QPoint(qRound(box.right()) - 1, qRound(box.bottom()) - 1)) &
                          area;
    if (covered.isEmpty() || image.isNull())
        return;
    // Source pixels per output pixel: the 8-pixel mote drawn 4 wide gives 2.
    const double scaleX = image.width() / box.width();
    const double scaleY = image.height() / box.height();
    // Opacity 0.6 becomes 153 in 255ths.
    const auto alpha = static_cast<std::uint32_t>(std::clamp(qRound(opacity * 255), 0, 255));
    // Weights in 256ths of the next pixel, and which two pixels, for each column and row covered.
    const auto sample = [](double position, int length) {
        const double floor = std::floor(position);
        const int first = static_cast<int>(floor);
        const auto weight = static_cast<std::uint32_t>(qRound((position - floor) * 256));
        return Sample{std::clamp(first, 0, length - 1), std::clamp(first + 1, 0, length - 1),
                      static_cast<std::uint16_t>(weight)};
    };
    std::vector<Sample> columns(static_cast<std::size_t>(covered.width()));
    for (int x = covered.left(); x <= covered.right(); ++x)
        columns[static_cast<std::size_t>(x - covered.left())] =
            sample((x + 0.5 - box.left()) * scaleX - 0.5, image.width());
    const auto mix = [](std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
        // Both halves of the pixel at once, each channel in 16 bits.
        const std::uint32_t lowA = a & 0x00FF00FF;
        const std::uint32_t highA = (a >> 8) & 0x00FF00FF;
        const std::uint32_t low = ((lowA * (256 - weight) + (b & 0x00FF00FF) * weight) >> 8) & 0x00FF00FF;
        // The high channels are not shifted back: masking with 0xFF00FF00 keeps each lane's top
        // byte, which already sits in place.
        const std::uint32_t high = (highA * (256 - weight) + ((b >> 8) & 0x00FF00FF) * weight) & 0xFF00FF00;
        return low | high;
    };
    // Multiplies every channel by factor / 255 with the same rounding as fadeBytes, two channels
    // per lane.
    const auto byteMul = [](std::uint32_t pixel, std::uint32_t factor) {
        std::uint32_t low = (pixel & 0x00FF00FF) * factor + 0x00800080;
        low = ((low + ((low >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
        std::uint32_t high = ((pixel >> 8) & 0x00FF00FF) * factor + 0x00800080;
        high = (high + ((high >> 8) & 0x00FF00FF)) & 0xFF00FF00;
        return low | high;
    };
    for (int y = covered.top(); y <= covered.bottom(); ++y) {
        const Sample row = sample((y + 0.5 - box.top()) * scaleY - 0.5, image.height());
        const auto* upper = reinterpret_cast<const std::uint32_t*>(image.constScanLine(row.first));
        const auto* lower = reinterpret_cast<const std::uint32_t*>(image.constScanLine(row.second));
        // Row and column are made relative to `area`, since `out` starts at its top left.
        auto* target = reinterpret_cast<std::uint32_t*>(out.scanLine(y - area.top())) + (covered.left() - area.left());
        for (std::size_t x = 0; x < columns.size(); ++x) {
            const Sample& column = columns[x];
            const std::uint32_t top = mix(upper[column.first], upper[column.second], column.weight);
            const std::uint32_t bottom = mix(lower[column.first], lower[column.second], column.weight);
            const std::uint32_t source = byteMul(mix(top, bottom, row.weight), alpha);
            // Source-over for premultiplied pixels: the target keeps 255 minus the source's alpha,
            // in 255ths, and the source is added.
            target[x] = source + byteMul(target[x], 255 - qAlpha(source));
        }
    }
}

} // namespace qf
