/*
 * Generates artwork and preview audio bytes from a text key, and the same key always gives the
 * same bytes because every varying choice comes from keyHash. artworkPng takes its colours from
 * ArtworkPalette::forKey. It draws three anti-aliased rings, placed off centre, over a diagonal
 * gradient crossed by a horizontal band. previewWav writes a WAV header and then a major chord
 * with fades at both ends.
 */
#include "tools/fixture-api/MediaAssets.h"

#include "tools/fixture-api/account/ArtworkPalette.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

namespace qf::fixture {

namespace {

using Channels = std::array<double, 3>;

Channels channels(std::uint32_t rgb)
{
    // Splits 0xRRGGBB into red, green and blue as doubles from 0 to 255; higher bits are ignored.
    return {static_cast<double>(rgb >> 16 & 0xff), static_cast<double>(rgb >> 8 & 0xff),
            static_cast<double>(rgb & 0xff)};
}

// The colour at 70 % brightness, for the far end of the background gradient.
std::uint32_t darker(std::uint32_t rgb)
{
    std::uint32_t result = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        // Each channel is scaled with integer arithmetic, so 200 becomes 140, and the top byte of
        // the result stays 0.
        result |= static_cast<std::uint32_t>((rgb >> shift & 0xff) * 7 / 10) << shift;
    }
    return result;
}

Channels blend(const Channels& from, const Channels& to, double amount)
{
    // Linear mix: an amount of 0 gives from, 1 gives to, and 0.5 gives the midpoint.
    return {from[0] + (to[0] - from[0]) * amount, from[1] + (to[1] - from[1]) * amount,
            from[2] + (to[2] - from[2]) * amount};
}

std::uint64_t keyHash(std::string_view key)
{
    // Multiply-xor hash over the key's bytes. artworkPng reads its low bits for placement and
    // previewWav takes it modulo 25 for the pitch.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const auto character : key) {
        hash = (hash ^ static_cast<unsigned char>(character)) * 0x100000001b3ULL;
    }
    return hash;
}

void appendLittleEndian(std::string& bytes, std::uint32_t value, int size)
{
    for (int index = 0; index < size; ++index) {
        // Least significant byte first; for example, 16 with size 4 appends the bytes 10 00 00 00
        // in hex.
        bytes += static_cast<char>(value >> (8 * index) & 0xff);
    }
}

} // namespace

std::string MediaAssets::artworkPng(std::string_view key, int width, int height)
{
    // Drawn pixel by pixel: QPainter would need a GUI application object for its default font.
    const auto palette = ArtworkPalette::forKey(key);
    const auto hash = keyHash(key);
    const auto background = channels(palette.background);
    const auto shade = channels(darker(palette.background));
    const auto accent = channels(palette.accent);
    const auto band = channels(palette.text2);
    const double side = std::min(width, height);
    // The low byte puts the ring centre between 30 % and about 70 % of the width (0.3 + 255/640).
    // The next byte does the same for the height.
    const double centreX = width * (0.3 + static_cast<double>(hash & 0xff) / 640.0);
    const double centreY = height * (0.3 + static_cast<double>(hash >> 8 & 0xff) / 640.0);
    // Half the width of a ring line, at least half a pixel; a 300-pixel side gives 3.75.
    const double halfLine = std::max(0.5, side / 80);
    std::array<double, 3> radii{};
    for (std::size_t ring = 0; ring < radii.size(); ++ring) {
        // Three bits for each ring, taken from overlapping ranges of the hash, add 0 to 0.035 of
        // the side. For example, ring 1 with bits 4 on a 300 side has radius 300 × (0.26 + 0.02) =
        // 84.
        radii[ring] =
            side * (0.17 + 0.09 * static_cast<double>(ring) + static_cast<double>(hash >> (17 + ring) & 0x7) / 200.0);
    }
    QImage image(width, height, QImage::Format_RGB32);
    const double bandTop = height * 0.78;
    const double bandBottom = height * 0.84;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double dy = y + 0.5 - centreY;
        const bool inBand = y + 0.5 >= bandTop && y + 0.5 < bandBottom;
        for (int x = 0; x < width; ++x) {
            // Runs from 0 at the top left to just under 1 at the bottom right, so the gradient
            // darkens along the diagonal. Inside the band, the flat text colour replaces the
            // gradient, and rings are still drawn across it.
            const double along = (static_cast<double>(x) / width + static_cast<double>(y) / height) / 2;
            auto pixel = inBand ? band : blend(background, shade, along);
            const double dx = x + 0.5 - centreX;
            const double distance = std::sqrt(dx * dx + dy * dy);
            double coverage = 0;
            for (const auto radius : radii) {
                // Coverage is 1 within halfLine - 0.5 of a radius and falls to 0 at halfLine +
                // 0.5, which anti-aliases the ring edges. Where rings overlap, the strongest
                // coverage wins.
                coverage = std::max(coverage, std::clamp(halfLine - std::fabs(distance - radius) + 0.5, 0.0, 1.0));
            }
            if (coverage > 0) {
                pixel = blend(pixel, accent, coverage);
            }
            // Adding 0.5 before truncating rounds each channel to the nearest integer.
            line[x] = qRgb(static_cast<int>(pixel[0] + 0.5), static_cast<int>(pixel[1] + 0.5),
                           static_cast<int>(pixel[2] + 0.5));
        }
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data().toStdString();
}

std::string MediaAssets::previewWav(std::string_view key)
{
    constexpr int channelCount = 2;
    constexpr int frames = previewSeconds * previewSampleRate;
    // Samples are 16-bit, so each frame takes two bytes per channel.
    constexpr std::uint32_t dataSize = frames * channelCount * 2;
    std::string bytes;
    bytes.reserve(44 + dataSize);
    bytes += "RIFF";
    // The RIFF size counts everything after this field: the 36 header bytes that follow plus the
    // samples.
    appendLittleEndian(bytes, 36 + dataSize, 4);
    bytes += "WAVEfmt ";
    appendLittleEndian(bytes, 16, 4);
    // Format 1 is uncompressed PCM. It is followed by the channel count, sample rate, bytes per
    // second, bytes per frame and bits per sample.
    appendLittleEndian(bytes, 1, 2);
    appendLittleEndian(bytes, channelCount, 2);
    appendLittleEndian(bytes, previewSampleRate, 4);
    appendLittleEndian(bytes, previewSampleRate * channelCount * 2, 4);
    appendLittleEndian(bytes, channelCount * 2, 2);
    appendLittleEndian(bytes, 16, 2);
    bytes += "data";
    appendLittleEndian(bytes, dataSize, 4);
    const auto header = bytes.size();
    bytes.resize(header + dataSize);

    // A major triad on a root between A2 and A4, with half-second fades at both ends. Each tone
    // is a phasor turned by a fixed step per frame, which is far cheaper than a sine per sample.
    const auto hash = keyHash(key);
    // hash % 25 picks a semitone from 0 to 24 above 110 Hz, so the root lies between 110 and 440
    // Hz. The other two tones are 4 and 7 semitones higher.
    const double root = 110.0 * std::pow(2.0, static_cast<double>(hash % 25) / 12.0);
    const std::array<double, 3> tones{root, root * std::pow(2.0, 4.0 / 12), root * std::pow(2.0, 7.0 / 12)};
    std::array<std::complex<double>, 3> phase{1.0, 1.0, 1.0};
    std::array<std::complex<double>, 3> step{};
    for (std::size_t tone = 0; tone < tones.size(); ++tone) {
        // Each step rotates its phasor by that tone's angle per frame, so the phasor's imaginary
        // part is the tone's sine.
        step[tone] = std::polar(1.0, 2 * std::numbers::pi * tones[tone] / previewSampleRate);
    }
    const double fade = 0.5 * previewSampleRate;
    auto* out = reinterpret_cast<unsigned char*>(bytes.data() + header);
    for (int frame = 0; frame < frames; ++frame) {
        // Rises over the first half second and falls over the last; a quarter second in, it is
        // 0.5.
        const double envelope = std::min({1.0, frame / fade, (frames - frame) / fade});
        // The two channels weight the third and the fifth differently, which gives a slight stereo
        // spread.
        const double left = phase[0].imag() + phase[1].imag() + 0.6 * phase[2].imag();
        const double right = phase[0].imag() + 0.6 * phase[1].imag() + phase[2].imag();
        for (std::size_t tone = 0; tone < tones.size(); ++tone) {
            phase[tone] *= step[tone];
        }
        for (const auto sample : {left, right}) {
            // The largest value is 2.6 × 0.2 × 32767 / 3, about 5679, so the rounded value fits in
            // int16. The casts keep its two's-complement bits for the little-endian write.
            const auto value =
                static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(sample * envelope * 0.2 * 32767 / 3)));
            *out++ = static_cast<unsigned char>(value & 0xff);
            *out++ = static_cast<unsigned char>(value >> 8);
        }
    }
    return bytes;
}

} // namespace qf::fixture
