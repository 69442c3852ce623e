#include "platform/image/QtSkinImageDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cstring>

namespace qf {
namespace {

// The format the bytes announce by their signature; nothing for any other kind of file.
const char* formatOf(std::span<const std::uint8_t> bytes)
{
    static constexpr std::array<std::uint8_t, 8> pngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= pngSignature.size() && std::equal(pngSignature.begin(), pngSignature.end(), bytes.begin())) {
        return "png";
    }
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        return "bmp";
    }
    return nullptr;
}

} // namespace

std::optional<SkinImage> QtSkinImageDecoder::decode(std::span<const std::uint8_t> bytes, SkinImage::Size keep) const
{
    const char* format = formatOf(bytes);
    if (format == nullptr) {
        return std::nullopt;
    }
    const auto data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Only Qt's reader of the announced format sees the bytes, never a plugin's guess: an SVG, for
    // one, draws images from any path on the disk.
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    // The whole image is decoded before it is cut down to `keep`, so its size is checked from the
    // header first; a file that cannot state its size up front is refused rather than trusted.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxSide || size.height() > maxSide) {
        return std::nullopt;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        return std::nullopt;
    }
    const int width = std::min(image.width(), keep.width);
    const int height = std::min(image.height(), keep.height);
    if (width < 1 || height < 1) {
        return std::nullopt;
    }
    if (width < image.width() || height < image.height()) {
        image = image.copy(0, 0, width, height);
    }
    image.convertTo(QImage::Format_ARGB32);
    SkinImage result{width, height, {}};
    result.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::memcpy(result.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                    image.constScanLine(y), static_cast<std::size_t>(width) * sizeof(std::uint32_t));
    }
    return result;
}

QImage QtSkinImageDecoder::toQImage(const SkinImage& image)
{
    QImage result(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(result.scanLine(y),
                    image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width),
                    static_cast<std::size_t>(image.width) * sizeof(std::uint32_t));
    }
    return result;
}

} // namespace qf
