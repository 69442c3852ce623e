#pragma once

#include "core/Skin.h"

#include <optional>
#include <string_view>

namespace qf {

// A source rectangle in one of a skin's bitmap sheets, in pixels from the sheet's top left.
struct Sprite {
    Skin::Sheet sheet = Skin::Sheet::main;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // The part inside an image of the given size; x and y themselves are not clamped.
    std::optional<Sprite> clipped(int imageWidth, int imageHeight) const;

    bool operator==(const Sprite&) const = default;

    static const Sprite mainBackground;
    static const Sprite previous;
    static const Sprite previousPressed;
    static const Sprite play;
    static const Sprite playPressed;
    static const Sprite pause;
    static const Sprite pausePressed;
    static const Sprite stop;
    static const Sprite stopPressed;
    static const Sprite next;
    static const Sprite nextPressed;
    static const Sprite eject;
    static const Sprite ejectPressed;
    static const Sprite titleBarActive;
    static const Sprite titleBarInactive;
    static const Sprite closeButton;
    static const Sprite closeButtonPressed;
    static const Sprite shuffleOff;
    static const Sprite shuffleOffPressed;
    static const Sprite shuffleOn;
    static const Sprite shuffleOnPressed;
    static const Sprite repeatOff;
    static const Sprite repeatOffPressed;
    static const Sprite repeatOn;
    static const Sprite repeatOnPressed;
    static const Sprite eqOff;
    static const Sprite playlistOff;
    static const Sprite positionTrack;
    static const Sprite positionThumb;
    static const Sprite positionThumbPressed;
    static const Sprite volumeThumb;
    static const Sprite balanceThumb;
    static const Sprite stereoOn;
    static const Sprite stereoOff;
    static const Sprite monoOn;
    static const Sprite monoOff;
    static const Sprite statusPlaying;
    static const Sprite statusPaused;
    static const Sprite statusStopped;
    static const Sprite workIndicatorOn;
    static const Sprite numbersBlank;
    static const Sprite numsExBlank;

    static constexpr int highestSliderLevel = 27;

    // Slider backgrounds for levels 0 to highestSliderLevel.
    static Sprite volume(int level);
    static Sprite balance(int level);
    // Clock digits 0 to 9.
    static Sprite digit(int value, bool extended);
    // The text sheet's cell of a character (its first Unicode scalar counts).
    static Sprite glyph(char32_t character);
    static Sprite glyph(std::u32string_view character);

    // The top left part of a sheet that holds every sprite read from it, its own and those of the
    // sheet it stands in for; nothing of a sheet outside it is ever drawn.
    static SkinImage::Size extent(Skin::Sheet sheet);
};

} // namespace qf
