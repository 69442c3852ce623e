/*
 * Paints the main window from the skin's sprites, scaled by a whole factor with no smoothing, in
 * layers from the background up: title bar, buttons and indicators, clock, title marquee, spectrum
 * bars and sliders. Each layer reads the store's current playback state together with the view's
 * own pressed control, seek preview and marquee offset, so a press or drag appears on the next
 * repaint. Sprites come from the SpriteImages cache; one the skin lacks is skipped, leaving what
 * was painted beneath it. The clock and the seek bar share one timestamp per paint.
 */
#include "app/skin/SkinnedPlayerView.h"

#include "app/engine/VisTap.h"
#include "app/skin/SkinMarquee.h"
#include "app/ui/frame/UiStore.h"
#include "app/ui/frame/WindowInUse.h"
#include "core/WinampVis.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qf {
namespace {

// The colour is always opaque; only the skin's red, green and blue are used.
QColor colorOf(const Skin::Color& color)
{
    return QColor(color.red, color.green, color.blue);
}

} // namespace

void SkinnedPlayerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // If painting cannot begin on the widget, the frame is dropped rather than drawn with an
    // inactive painter.
    if (!painter.isActive()) {
        return;
    }
    // Scaling first lets every later coordinate be given in skin pixels; with both hints off each
    // skin pixel becomes a hard 2 by 2 block.
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // An empty clip means the skin has no mask, so it is left out and the whole view is drawn.
    if (!clip_.isEmpty()) {
        painter.setClipRegion(clip_);
    }
    const PlaybackState& playback = store_.state().playback;
    // Taken once so the clock digits and the seek thumb agree within a frame.
    const double time = now();
    // Later sprites cover earlier ones, so the background and title bar must come first.
    drawSprite(painter, Sprite::mainBackground, 0, 0);
    drawSprite(painter, inUse_->isInUse() ? Sprite::titleBarActive : Sprite::titleBarInactive, 0, 0);
    drawTransport(painter, playback);
    drawTime(painter, playback, time);
    drawMarquee(painter, playback);
    drawVisualizer(painter, playback);
    drawSliders(painter, playback, time);
}

void SkinnedPlayerView::drawSprite(QPainter& painter, const Sprite& sprite, double x, double y)
{
    // A null image draws nothing, so a missing sheet leaves the background showing.
    if (const QImage* image = sprites_.image(sprite)) {
        painter.drawImage(QPointF(x, y), *image);
    }
}

void SkinnedPlayerView::drawTransport(QPainter& painter, const PlaybackState& playback)
{
    struct Button {
        Control control;
        const Sprite& normal;
        const Sprite& pressed;
    };
    const Button buttons[] = {
        {Control::previous, Sprite::previous, Sprite::previousPressed},
        {Control::play, Sprite::play, Sprite::playPressed},
        {Control::pause, Sprite::pause, Sprite::pausePressed},
        {Control::stop, Sprite::stop, Sprite::stopPressed},
        {Control::next, Sprite::next, Sprite::nextPressed},
        {Control::eject, Sprite::eject, Sprite::ejectPressed},
    };
    // Comparing the optional with a control is false when nothing is pressed, so every button then
    // shows its normal sprite.
    for (const Button& button : buttons) {
        const auto rect = rectOf(button.control);
        drawSprite(painter, pressed_ == button.control ? button.pressed : button.normal, rect.x, rect.y);
    }
    const bool shufflePressed = pressed_ == Control::shuffle;
    // Four sprites cover on or off crossed with pressed or not.
    const Sprite& shuffle = playback.shuffle ? (shufflePressed ? Sprite::shuffleOnPressed : Sprite::shuffleOn)
                                             : (shufflePressed ? Sprite::shuffleOffPressed : Sprite::shuffleOff);
    drawSprite(painter, shuffle, SkinLayout::shuffle.x, SkinLayout::shuffle.y);
    const bool repeatPressed = pressed_ == Control::repeatButton;
    // Any repeat mode other than off lights the button; the modes are not told apart here.
    const Sprite& repeat = playback.repeatMode != RepeatMode::off
                               ? (repeatPressed ? Sprite::repeatOnPressed : Sprite::repeatOn)
                               : (repeatPressed ? Sprite::repeatOffPressed : Sprite::repeatOff);
    drawSprite(painter, repeat, SkinLayout::repeatButton.x, SkinLayout::repeatButton.y);
    // These two buttons are drawn always off and have no control behind them.
    drawSprite(painter, Sprite::eqOff, SkinLayout::eqButton.x, SkinLayout::eqButton.y);
    drawSprite(painter, Sprite::playlistOff, SkinLayout::playlistButton.x, SkinLayout::playlistButton.y);
    // Unpressed, the close button is whatever the title bar sprite already shows.
    if (pressed_ == Control::close) {
        drawSprite(painter, Sprite::closeButtonPressed, SkinLayout::close.x, SkinLayout::close.y);
    }
    // Playing is the default, so loading and any status other than stopped or paused show the
    // playing sprite.
    const Sprite* status = &Sprite::statusPlaying;
    if (playback.status == PlaybackStatus::stopped) {
        status = &Sprite::statusStopped;
    } else if (playback.status == PlaybackStatus::paused) {
        status = &Sprite::statusPaused;
    }
    drawSprite(painter, *status, SkinLayout::status.x, SkinLayout::status.y);
    if (playback.status == PlaybackStatus::loading) {
        drawSprite(painter, Sprite::workIndicatorOn, SkinLayout::workIndicator.x, SkinLayout::workIndicator.y);
    }
    // Stereo is lit for any current track not stopped; mono is always off, as no channel count is
    // read.
    const bool sounding = playback.current && playback.status != PlaybackStatus::stopped;
    drawSprite(painter, sounding ? Sprite::stereoOn : Sprite::stereoOff, SkinLayout::stereo.x, SkinLayout::stereo.y);
    drawSprite(painter, Sprite::monoOff, SkinLayout::mono.x, SkinLayout::mono.y);
}

void SkinnedPlayerView::drawTime(QPainter& painter, const PlaybackState& playback, double time)
{
    // A paused track keeps its clock; a stopped one or no track blanks it.
    if (!playback.current || playback.status == PlaybackStatus::stopped) {
        return;
    }
    // Truncated in floating point first, so that no elapsed time can overflow the conversion.
    const double whole = std::trunc(std::clamp(playback.elapsed(time), 0.0, 1e9));
    // Example: 3725.9 s elapsed gives 3725 s, 62 minutes, digits 6, 2, 0, 5; minutes stop at 99,
    // and a negative elapsed time shows 00:00.
    const auto seconds = static_cast<std::int64_t>(whole);
    const auto minutes = std::min<std::int64_t>(seconds / 60, 99);
    const std::int64_t digits[] = {minutes / 10, minutes % 10, (seconds % 60) / 10, seconds % 10};
    // Digits come from the extended numbers sheet whenever the skin has one.
    const bool extended = skin_->has(Skin::Sheet::numsEx);
    for (std::size_t i = 0; i < SkinLayout::timeDigits.size(); ++i) {
        drawSprite(painter, Sprite::digit(static_cast<int>(digits[i]), extended), SkinLayout::timeDigits[i].x,
                   SkinLayout::timeDigits[i].y);
    }
}

void SkinnedPlayerView::drawMarquee(QPainter& painter, const PlaybackState& playback)
{
    if (!playback.current) {
        return;
    }
    const auto characters = SkinMarquee::characters(SkinMarquee::text(*playback.current));
    const auto& area = SkinLayout::marquee;
    // Saving and restoring keeps the marquee clip from reaching the later layers; intersecting
    // keeps the skin's mask in force.
    painter.save();
    painter.setClipRect(QRectF(area.x, area.y, area.width, area.height), Qt::IntersectClip);
    // Glyph positions are relative to the area's left edge, and the clip hides those that fall
    // outside it.
    for (const auto& glyph : SkinMarquee::layout(characters, marqueeOffset_, static_cast<int>(area.width))) {
        drawSprite(painter, glyph.sprite, area.x + glyph.x, area.y);
    }
    painter.restore();
}

void SkinnedPlayerView::drawVisualizer(QPainter& painter, const PlaybackState& playback)
{
    // Tracks that are not local draw no bars.
    if (!playback.current || !playback.current->ref().isLocal()) {
        return;
    }
    VisTap& tap = VisTap::shared();
    // The lag in seconds becomes a sample count at the tap's rate, floored at zero.
    const auto lag = static_cast<std::size_t>(std::max(0.0, tap.sampleRate() * WinampVis::lagSeconds));
    const std::vector<float> samples = tap.window(WinampVis::fftSamples, lag);
    // The analyser is fed monotonic time, not the wall-clock time used by the clock.
    const auto& bars = analyser_.step(samples, uptime());
    const auto& colors = skin_->visColors();
    const auto& area = SkinLayout::visualizer;
    const double bottom = area.y + area.height;
    for (int i = 0; i < WinampVis::bars; ++i) {
        // Bars are 3 pixels wide on a 4-pixel pitch, leaving a one-pixel gap.
        const double x = area.x + 4 * i;
        const auto& bar = bars[static_cast<std::size_t>(i)];
        // Row 0 is the bottom line and takes colour 17, row 1 colour 16 and so on upward; heights
        // above the row count are cut off.
        for (int row = 0; row < std::min(bar.height, WinampVis::rows); ++row) {
            painter.fillRect(QRectF(x, bottom - 1 - row, 3, 1), colorOf(colors[static_cast<std::size_t>(17 - row)]));
        }
        if (bar.peak) {
            // The peak is a single line the peak's height above the bottom, in colour 23.
            painter.fillRect(QRectF(x, bottom - *bar.peak, 3, 1), colorOf(colors[23]));
        }
    }
}

void SkinnedPlayerView::drawSliders(QPainter& painter, const PlaybackState& playback, double time)
{
    constexpr int fullVolume = 27;
    constexpr int thumbWidth = 14;
    const auto& volume = SkinLayout::volume;
    // Volume and balance do not follow any state: the volume thumb sits flush right, 14 pixels in
    // from the end, and the balance thumb is centred.
    drawSprite(painter, Sprite::volume(fullVolume), volume.x, volume.y);
    drawSprite(painter, Sprite::volumeThumb, volume.x + volume.width - thumbWidth, volume.y + 1);
    const auto& balance = SkinLayout::balance;
    drawSprite(painter, Sprite::balance(0), balance.x, balance.y);
    drawSprite(painter, Sprite::balanceThumb, balance.x + balance.width / 2 - thumbWidth / 2, balance.y + 1);
    // Writing it as not greater than zero also skips a length that is NaN.
    if (!playback.current || !(playback.length() > 0)) {
        return;
    }
    const auto& position = SkinLayout::position;
    drawSprite(painter, Sprite::positionTrack, position.x, position.y);
    // While the seek bar is pressed its preview wins; e.g. 30 s of a 120 s track gives 0.25 of the
    // travel.
    const double fraction = seekPreview_ ? *seekPreview_ : playback.elapsed(time) / playback.length();
    // The preview is not clamped while dragging, so it is clamped here: below zero puts the thumb
    // at the start, above one at the end.
    const double thumbX = position.x + (fraction > 0 ? std::min(fraction, 1.0) * SkinLayout::positionTravel : 0);
    drawSprite(painter, pressed_ == Control::position ? Sprite::positionThumbPressed : Sprite::positionThumb, thumbX,
               position.y);
}

} // namespace qf
