#pragma once

#include "core/Skin.h"
#include "core/Sprite.h"

#include <QImage>

#include <map>
#include <memory>
#include <optional>
#include <tuple>

namespace qf {

// A skin's sprites as images ready to draw, each cut out of its sheet once.
class SpriteImages {
public:
    explicit SpriteImages(std::shared_ptr<const Skin> skin);

    // Nothing when the skin has no pixels for the sprite (sheet missing, sprite outside it).
    const QImage* image(const Sprite& sprite);

private:
    using Key = std::tuple<Skin::Sheet, int, int, int, int>;

    std::shared_ptr<const Skin> skin_;
    std::map<Key, std::optional<QImage>> cut_;
};

} // namespace qf
