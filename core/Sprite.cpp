/*
 * Describes where each skin bitmap is read from: fixed source rectangles on the skin's sheets,
 * plus rectangles computed from a slider level, a clock digit or a text character. clipped trims
 * any rectangle to the size of a loaded image. extent lists every sprite once through everySprite
 * and keeps, per sheet, the smallest top-left area that covers them all. That map is built on
 * first call and reused after that, so every sprite must be in everySprite.
 */
#include "core/Sprite.h"

#include "core/SkinFont.h"

#include <algorithm>
#include <map>
#include <vector>

namespace qf {

using Sheet = Skin::Sheet;

// Each entry is sheet, x, y, width, height. Any sprite added here must also be listed in
// everySprite, or extent will not cover it.
const Sprite Sprite::mainBackground{Sheet::main, 0, 0, 275, 116};
const Sprite Sprite::previous{Sheet::cbuttons, 0, 0, 23, 18};
const Sprite Sprite::previousPressed{Sheet::cbuttons, 0, 18, 23, 18};
const Sprite Sprite::play{Sheet::cbuttons, 23, 0, 23, 18};
const Sprite Sprite::playPressed{Sheet::cbuttons, 23, 18, 23, 18};
const Sprite Sprite::pause{Sheet::cbuttons, 46, 0, 23, 18};
const Sprite Sprite::pausePressed{Sheet::cbuttons, 46, 18, 23, 18};
const Sprite Sprite::stop{Sheet::cbuttons, 69, 0, 23, 18};
const Sprite Sprite::stopPressed{Sheet::cbuttons, 69, 18, 23, 18};
const Sprite Sprite::next{Sheet::cbuttons, 92, 0, 22, 18};
const Sprite Sprite::nextPressed{Sheet::cbuttons, 92, 18, 22, 18};
const Sprite Sprite::eject{Sheet::cbuttons, 114, 0, 22, 16};
const Sprite Sprite::ejectPressed{Sheet::cbuttons, 114, 16, 22, 16};
const Sprite Sprite::titleBarActive{Sheet::titlebar, 27, 0, 275, 14};
const Sprite Sprite::titleBarInactive{Sheet::titlebar, 27, 15, 275, 14};
const Sprite Sprite::closeButton{Sheet::titlebar, 18, 0, 9, 9};
const Sprite Sprite::closeButtonPressed{Sheet::titlebar, 18, 9, 9, 9};
const Sprite Sprite::shuffleOff{Sheet::shufrep, 28, 0, 47, 15};
const Sprite Sprite::shuffleOffPressed{Sheet::shufrep, 28, 15, 47, 15};
const Sprite Sprite::shuffleOn{Sheet::shufrep, 28, 30, 47, 15};
const Sprite Sprite::shuffleOnPressed{Sheet::shufrep, 28, 45, 47, 15};
const Sprite Sprite::repeatOff{Sheet::shufrep, 0, 0, 28, 15};
const Sprite Sprite::repeatOffPressed{Sheet::shufrep, 0, 15, 28, 15};
const Sprite Sprite::repeatOn{Sheet::shufrep, 0, 30, 28, 15};
const Sprite Sprite::repeatOnPressed{Sheet::shufrep, 0, 45, 28, 15};
const Sprite Sprite::eqOff{Sheet::shufrep, 0, 61, 23, 12};
const Sprite Sprite::playlistOff{Sheet::shufrep, 23, 61, 23, 12};
const Sprite Sprite::positionTrack{Sheet::posbar, 0, 0, 248, 10};
const Sprite Sprite::positionThumb{Sheet::posbar, 248, 0, 29, 10};
// One pixel after the end of the thumb, as the sheets are drawn.
const Sprite Sprite::positionThumbPressed{Sheet::posbar, 278, 0, 29, 10};
const Sprite Sprite::volumeThumb{Sheet::volume, 15, 422, 14, 11};
const Sprite Sprite::balanceThumb{Sheet::balance, 15, 422, 14, 11};
const Sprite Sprite::stereoOn{Sheet::monoster, 0, 0, 29, 12};
const Sprite Sprite::stereoOff{Sheet::monoster, 0, 12, 29, 12};
const Sprite Sprite::monoOn{Sheet::monoster, 29, 0, 27, 12};
const Sprite Sprite::monoOff{Sheet::monoster, 29, 12, 27, 12};
const Sprite Sprite::statusPlaying{Sheet::playpaus, 0, 0, 9, 9};
const Sprite Sprite::statusPaused{Sheet::playpaus, 9, 0, 9, 9};
const Sprite Sprite::statusStopped{Sheet::playpaus, 18, 0, 9, 9};
const Sprite Sprite::workIndicatorOn{Sheet::playpaus, 39, 0, 3, 9};
const Sprite Sprite::numbersBlank{Sheet::numbers, 90, 0, 9, 13};
const Sprite Sprite::numsExBlank{Sheet::numsEx, 90, 0, 9, 13};

// A sprite at x 260, width 29, on a 275 wide image gives right 275 and keeps width 15. A sprite
// starting at or past the image's right or bottom edge gives nothing. A negative x or y is kept as
// it is.
std::optional<Sprite> Sprite::clipped(int imageWidth, int imageHeight) const
{
    // In 64 bits: a hand-made sprite may sit anywhere.
    const auto right = std::min<std::int64_t>(imageWidth, std::int64_t{x} + width);
    // Widening to 64 bits keeps y + height from overflowing int before the comparison.
    const auto bottom = std::min<std::int64_t>(imageHeight, std::int64_t{y} + height);
    if (x >= right || y >= bottom) {
        return std::nullopt;
    }
    return Sprite{sheet, x, y, static_cast<int>(right - x), static_cast<int>(bottom - y)};
}

Sprite Sprite::volume(int level)
{
    // Levels sit 15 pixels apart, each strip 13 high: level 27 starts at y 405. A level below 0 or
    // above highestSliderLevel reads the nearest end strip.
    return {Sheet::volume, 0, 15 * std::clamp(level, 0, highestSliderLevel), 68, 13};
}

Sprite Sprite::balance(int level)
{
    // Same 15 pixel pitch as volume, but a narrower strip starting 9 pixels in.
    return {Sheet::balance, 9, 15 * std::clamp(level, 0, highestSliderLevel), 38, 13};
}

Sprite Sprite::digit(int value, bool extended)
{
    // Digit cells are 9 pixels wide, so 7 starts at x 63. The blank cells at x 90 are the cell
    // right after digit 9.
    return {extended ? Sheet::numsEx : Sheet::numbers, 9 * std::clamp(value, 0, 9), 0, 9, 13};
}

Sprite Sprite::glyph(char32_t character)
{
    const auto cell = SkinFont::cell(character);
    // Text cells are 5 by 6, so column 3 of row 1 starts at x 15, y 6.
    return {Sheet::text, 5 * cell.column, 6 * cell.row, 5, 6};
}

Sprite Sprite::glyph(std::u32string_view character)
{
    // Only the character SkinFont::fold returns counts, so several scalars map to the cell of one.
    return glyph(SkinFont::fold(character));
}

namespace {

// Every sprite the tables can give.
std::vector<Sprite> everySprite()
{
    // Named sprites first, then every computed one for each input they accept, so extent sees the
    // largest rectangle each sheet can be asked for.
    std::vector<Sprite> sprites{
        Sprite::mainBackground,
        Sprite::previous,
        Sprite::previousPressed,
        Sprite::play,
        Sprite::playPressed,
        Sprite::pause,
        Sprite::pausePressed,
        Sprite::stop,
        Sprite::stopPressed,
        Sprite::next,
        Sprite::nextPressed,
        Sprite::eject,
        Sprite::ejectPressed,
        Sprite::titleBarActive,
        Sprite::titleBarInactive,
        Sprite::closeButton,
        Sprite::closeButtonPressed,
        Sprite::shuffleOff,
        Sprite::shuffleOffPressed,
        Sprite::shuffleOn,
        Sprite::shuffleOnPressed,
        Sprite::repeatOff,
        Sprite::repeatOffPressed,
        Sprite::repeatOn,
        Sprite::repeatOnPressed,
        Sprite::eqOff,
        Sprite::playlistOff,
        Sprite::positionTrack,
        Sprite::positionThumb,
        Sprite::positionThumbPressed,
        Sprite::volumeThumb,
        Sprite::balanceThumb,
        Sprite::stereoOn,
        Sprite::stereoOff,
        Sprite::monoOn,
        Sprite::monoOff,
        Sprite::statusPlaying,
        Sprite::statusPaused,
        Sprite::statusStopped,
        Sprite::workIndicatorOn,
        Sprite::numbersBlank,
        Sprite::numsExBlank,
    };
    // Levels 0 to highestSliderLevel inclusive: 28 volume and 28 balance strips.
    for (int level = 0; level <= Sprite::highestSliderLevel; ++level) {
        sprites.push_back(Sprite::volume(level));
        sprites.push_back(Sprite::balance(level));
    }
    for (int value = 0; value <= 9; ++value) {
        sprites.push_back(Sprite::digit(value, false));
        sprites.push_back(Sprite::digit(value, true));
    }
    // Every character folds onto a listed one, the blank cell of a space or the cell of "?".
    sprites.push_back(Sprite::glyph(U' '));
    // Each character in every font row, so every listed cell reaches the text sheet's extent.
    for (const std::u32string_view row : SkinFont::rows) {
        for (const char32_t character : row) {
            sprites.push_back(Sprite::glyph(character));
        }
    }
    return sprites;
}

} // namespace

SkinImage::Size Sprite::extent(Skin::Sheet sheet)
{
    // Built once on first call, and the static initialisation is thread-safe, so later calls only
    // look up the map.
    static const auto extents = [] {
        std::map<Sheet, SkinImage::Size> result;
        const auto grow = [&](Sheet on, const Sprite& sprite) {
            SkinImage::Size& size = result[on];
            // From cbuttons' own sprites this reaches 136 wide, set by eject (x 114, width 22),
            // and 36 high, set by the pressed rows.
            size.width = std::max(size.width, sprite.x + sprite.width);
            size.height = std::max(size.height, sprite.y + sprite.height);
        };
        for (const Sprite& sprite : everySprite()) {
            grow(sprite.sheet, sprite);
            // When another sheet is named for this sprite's sheet, that sheet's extent grows too,
            // since the sprite may then be read from it.
            if (const auto standIn = Skin::standIn(sprite.sheet)) {
                grow(*standIn, sprite);
            }
        }
        return result;
    }();
    const auto found = extents.find(sheet);
    // A sheet no sprite uses gets a value-initialised size.
    return found == extents.end() ? SkinImage::Size{} : found->second;
}

} // namespace qf
