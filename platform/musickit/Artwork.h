#pragma once

#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace qf {

// An artwork as the web API describes it: a URL template with "{w}" and "{h}" placeholders and
// the colours sampled from the image (0xRRGGBB).
struct Artwork {
    QString urlTemplate;
    std::optional<int> maximumWidth;
    std::optional<int> maximumHeight;
    std::optional<std::uint32_t> backgroundColor;
    std::optional<std::uint32_t> primaryTextColor;

    // The image URL at the given size in pixels; none when the template yields no absolute URL.
    std::optional<QUrl> url(int width, int height) const;

    bool operator==(const Artwork&) const = default;
};

} // namespace qf
