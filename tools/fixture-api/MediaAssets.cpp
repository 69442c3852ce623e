#include "tools/fixture-api/MediaAssets.h"

#include "tools/fixture-api/account/ArtworkPalette.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace qf::fixture {

namespace {

QColor colour(std::uint32_t rgb)
{
    return QColor::fromRgb(rgb >> 16 & 0xff, rgb >> 8 & 0xff, rgb & 0xff);
}

std::uint64_t keyHash(std::string_view key)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const auto character : key) {
        hash = (hash ^ static_cast<unsigned char>(character)) * 0x100000001b3ULL;
    }
    return hash;
}

void appendLittleEndian(std::string& bytes, std::uint32_t value, int size)
{
    for (int index = 0; index < size; ++index) {
        bytes += static_cast<char>(value >> (8 * index) & 0xff);
    }
}

} // namespace

std::string MediaAssets::artworkPng(std::string_view key, int width, int height)
{
    // Drawn pixel by pixel: QPainter would need a GUI application object for its default font.
    const auto palette = ArtworkPalette::forKey(key);
    const auto hash = keyHash(key);
    const auto background = colour(palette.background);
    const auto shade = background.darker(140);
    const auto accent = colour(palette.accent);
    const auto band = colour(palette.text2);
    const double side = std::min(width, height);
    const double centreX = width * (0.3 + static_cast<double>(hash & 0xff) / 640.0);
    const double centreY = height * (0.3 + static_cast<double>(hash >> 8 & 0xff) / 640.0);
    const double halfLine = std::max(0.5, side / 80);
    std::array<double, 3> radii{};
    for (std::size_t ring = 0; ring < radii.size(); ++ring) {
        radii[ring] =
            side * (0.17 + 0.09 * static_cast<double>(ring) + static_cast<double>(hash >> (17 + ring) & 0x7) / 200.0);
    }
    const auto mixChannel = [](int from, int to, double amount) {
        return static_cast<int>(from + (to - from) * amount + 0.5);
    };
    const auto mix = [&](QColor from, QColor to, double amount) {
        return qRgb(mixChannel(from.red(), to.red(), amount), mixChannel(from.green(), to.green(), amount),
                    mixChannel(from.blue(), to.blue(), amount));
    };
    QImage image(width, height, QImage::Format_RGB32);
    const double bandTop = height * 0.78;
    const double bandBottom = height * 0.84;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double dy = y + 0.5 - centreY;
        for (int x = 0; x < width; ++x) {
            const double along = (static_cast<double>(x) / width + static_cast<double>(y) / height) / 2;
            auto pixel = QColor::fromRgb(mix(background, shade, along));
            if (y + 0.5 >= bandTop && y + 0.5 < bandBottom) {
                pixel = band;
            }
            const double dx = x + 0.5 - centreX;
            const double distance = std::sqrt(dx * dx + dy * dy);
            double coverage = 0;
            for (const auto radius : radii) {
                coverage = std::max(coverage, std::clamp(halfLine - std::fabs(distance - radius) + 0.5, 0.0, 1.0));
            }
            line[x] = coverage > 0 ? mix(pixel, accent, coverage) : pixel.rgb();
        }
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data().toStdString();
}

std::string MediaAssets::previewWav(std::string_view key)
{
    constexpr int channels = 2;
    constexpr int frames = previewSeconds * previewSampleRate;
    constexpr std::uint32_t dataSize = frames * channels * 2;
    std::string bytes;
    bytes.reserve(44 + dataSize);
    bytes += "RIFF";
    appendLittleEndian(bytes, 36 + dataSize, 4);
    bytes += "WAVEfmt ";
    appendLittleEndian(bytes, 16, 4);
    appendLittleEndian(bytes, 1, 2);
    appendLittleEndian(bytes, channels, 2);
    appendLittleEndian(bytes, previewSampleRate, 4);
    appendLittleEndian(bytes, previewSampleRate * channels * 2, 4);
    appendLittleEndian(bytes, channels * 2, 2);
    appendLittleEndian(bytes, 16, 2);
    bytes += "data";
    appendLittleEndian(bytes, dataSize, 4);

    // A major triad on a root between A2 and A4, with half-second fades at both ends.
    const auto hash = keyHash(key);
    const double root = 110.0 * std::pow(2.0, static_cast<double>(hash % 25) / 12.0);
    const std::array<double, 3> tones{root, root * std::pow(2.0, 4.0 / 12), root * std::pow(2.0, 7.0 / 12)};
    const double fade = 0.5 * previewSampleRate;
    for (int frame = 0; frame < frames; ++frame) {
        const double time = static_cast<double>(frame) / previewSampleRate;
        const double envelope = std::min({1.0, frame / fade, (frames - frame) / fade});
        double left = 0;
        double right = 0;
        for (std::size_t tone = 0; tone < tones.size(); ++tone) {
            const auto wave = std::sin(2 * std::numbers::pi * tones[tone] * time);
            left += wave * (tone == 2 ? 0.6 : 1.0);
            right += wave * (tone == 1 ? 0.6 : 1.0);
        }
        for (const auto sample : {left, right}) {
            const auto value = static_cast<std::int16_t>(std::lround(sample * envelope * 0.2 * 32767 / 3));
            appendLittleEndian(bytes, static_cast<std::uint16_t>(value), 2);
        }
    }
    return bytes;
}

} // namespace qf::fixture
