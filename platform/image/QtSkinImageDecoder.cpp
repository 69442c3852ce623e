#include "platform/image/QtSkinImageDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <cstring>

namespace qf {

std::optional<SkinImage> QtSkinImageDecoder::decode(std::span<const std::uint8_t> bytes) const
{
    const auto data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QImageReader reader(&buffer);
    // The header's size is checked before any pixel is decoded; a format that cannot state its
    // size up front is refused rather than trusted.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxSide || size.height() > maxSide) {
        return std::nullopt;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull() || image.width() > maxSide || image.height() > maxSide) {
        return std::nullopt;
    }
    image.convertTo(QImage::Format_ARGB32);
    SkinImage result{image.width(), image.height(), {}};
    result.pixels.resize(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(result.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width()),
                    image.constScanLine(y), static_cast<std::size_t>(image.width()) * sizeof(std::uint32_t));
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
