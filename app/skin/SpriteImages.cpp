/*
 * Cuts sprites out of the skin on first use and caches each by sheet and rectangle, failures
 * included, so no sprite is decoded twice.
 */
#include "app/skin/SpriteImages.h"

#include "platform/image/QtSkinImageDecoder.h"

namespace qf {

SpriteImages::SpriteImages(std::shared_ptr<const Skin> skin) : skin_(std::move(skin)) {}

const QImage* SpriteImages::image(const Sprite& sprite)
{
    const Key key{sprite.sheet, sprite.x, sprite.y, sprite.width, sprite.height};
    auto found = cut_.find(key);
    if (found == cut_.end()) {
        std::optional<QImage> cut;
        if (const auto pixels = skin_->image(sprite)) {
            cut = QtSkinImageDecoder::toQImage(*pixels);
        }
        // Storing an empty result means a missing sprite is never retried; map nodes do not move,
        // so returned pointers stay valid.
        found = cut_.emplace(key, std::move(cut)).first;
    }
    return found->second ? &*found->second : nullptr;
}

} // namespace qf
