/*
 * A fixed-size widget that draws the mini player from a classic skin's sprites, is shaped to the
 * skin's mask and turns mouse input into store actions. It keeps a PlaybackSlice of the store's
 * playback and reacts to store changes only when that slice differs. A precise timer runs while
 * the widget is visible and playing, or while the analyser has not settled. Each tick advances the
 * marquee and repaints, and the timer stops once nothing is left to animate. Presses are mapped to
 * controls in unscaled skin coordinates, a control acts only when the release lands inside it, and
 * the seek bar previews while dragging and seeks on release.
 */
#include "app/skin/SkinnedPlayerView.h"

#include "app/skin/SkinMarquee.h"
#include "app/ui/frame/UiStore.h"
#include "app/ui/frame/WindowInUse.h"
#include "core/Dates.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>

#include <chrono>

namespace qf {
namespace {

// Where a press on the seek bar puts the thumb's centre, as a fraction of the track.
double seekFraction(double x)
{
    constexpr double thumbHalfWidth = 14;
    // Measured in skin pixels. A press at position.x + 14 gives 0, and nothing is clamped, so
    // presses near the ends can give fractions below 0 or above 1.
    return (x - SkinLayout::position.x - thumbHalfWidth) / SkinLayout::positionTravel;
}

bool contains(const SkinLayout::Rect& rect, double x, double y)
{
    // Half-open: a point on the right or bottom edge is outside.
    return x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
}

} // namespace

SkinnedPlayerView::SkinnedPlayerView(std::shared_ptr<const Skin> skin, UiStore& store, SkinLibrary& library,
                                     QWidget* parent)
    : QWidget(parent), skin_(std::move(skin)), store_(store), library_(library), inUse_(new WindowInUse(*this)),
      sprites_(skin_), shown_(PlaybackSlice::of(store.state().playback))
{
    setFixedSize(width, height);
    shapeToSkin();
    displayLink_.setTimerType(Qt::PreciseTimer);
    // Integer milliseconds per frame.
    displayLink_.setInterval(1000 / framesPerSecond);
    connect(&displayLink_, &QTimer::timeout, this, &SkinnedPlayerView::tick);
    connect(&store_, &UiStore::changed, this, &SkinnedPlayerView::storeChanged);
    connect(inUse_, &WindowInUse::changed, this, qOverload<>(&SkinnedPlayerView::update));
}

void SkinnedPlayerView::setSkin(std::shared_ptr<const Skin> skin)
{
    // Skins are compared by pointer, so a separate but equal Skin still rebuilds the sprites and
    // the shape.
    if (skin == skin_) {
        return;
    }
    skin_ = std::move(skin);
    sprites_ = SpriteImages(skin_);
    shapeToSkin();
    update();
}

void SkinnedPlayerView::shapeToSkin()
{
    setAccessibleName(QStringLiteral("Mini player, %1 skin").arg(QString::fromStdString(skin_->name())));
    // clip_ keeps the shape in skin pixels, while the window mask uses the display scale.
    clip_ = shapeOf(*skin_, 1);
    // An empty region clears the mask.
    setMask(shapeOf(*skin_, scale));
}

double SkinnedPlayerView::uptime()
{
    // Monotonic seconds, unaffected by wall-clock changes; used to pace the marquee.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double SkinnedPlayerView::now()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() -
           Dates::unixEpochOffset;
}

SkinLayout::Rect SkinnedPlayerView::rectOf(Control control)
{
    switch (control) {
    case Control::previous:
        return SkinLayout::previous;
    case Control::play:
        return SkinLayout::play;
    case Control::pause:
        return SkinLayout::pause;
    case Control::stop:
        return SkinLayout::stop;
    case Control::next:
        return SkinLayout::next;
    case Control::eject:
        return SkinLayout::eject;
    case Control::shuffle:
        return SkinLayout::shuffle;
    case Control::repeatButton:
        return SkinLayout::repeatButton;
    case Control::position:
        return SkinLayout::position;
    case Control::close:
        return SkinLayout::close;
    }
    // Reached only for a value outside the enum; it gives an empty rectangle that contains no
    // point.
    return {};
}

std::optional<SkinnedPlayerView::Control> SkinnedPlayerView::controlAt(double x, double y)
{
    // Where rectangles overlap, the first control in allControls order wins.
    for (const Control control : allControls) {
        if (contains(rectOf(control), x, y)) {
            return control;
        }
    }
    return std::nullopt;
}

QRegion SkinnedPlayerView::shapeOf(const Skin& skin, int pixelScale)
{
    QRegion shape;
    // A skin without a mask gives an empty region, which leaves the window unshaped.
    if (!skin.mask()) {
        return shape;
    }
    const auto& rows = skin.mask()->rows;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (const auto& range : rows[row]) {
            // Each run is one row tall with an exclusive end; for example, run 3..7 on row 2 at
            // scale 2 becomes QRect(6, 4, 8, 2).
            shape += QRect(range.start * pixelScale, static_cast<int>(row) * pixelScale,
                           (range.end - range.start) * pixelScale, pixelScale);
        }
    }
    return shape;
}

SkinnedPlayerView::PlaybackSlice SkinnedPlayerView::PlaybackSlice::of(const PlaybackState& playback)
{
    return {playback.status, playback.current, playback.position, playback.shuffle, playback.repeatMode};
}

void SkinnedPlayerView::storeChanged()
{
    PlaybackSlice slice = PlaybackSlice::of(store_.state().playback);
    // Store changes that leave playback alone neither restart the timer nor repaint.
    if (slice == shown_) {
        return;
    }
    shown_ = std::move(slice);
    playbackChanged();
}

bool SkinnedPlayerView::shouldAnimate() const
{
    // Animation continues after pausing until the analyser settles.
    return isVisible() && (store_.state().playback.status == PlaybackStatus::playing || !analyser_.settled());
}

void SkinnedPlayerView::playbackChanged()
{
    if (shouldAnimate()) {
        // QTimer::start restarts a running timer, so it is called only when the timer is stopped.
        if (!displayLink_.isActive()) {
            displayLink_.start();
        }
    } else {
        displayLink_.stop();
    }
    update();
}

void SkinnedPlayerView::tick()
{
    constexpr double marqueeStepSeconds = 0.15;
    const double time = uptime();
    // The marquee steps every 0.15 seconds of uptime, however often frames arrive.
    if (time - lastMarqueeStep_ >= marqueeStepSeconds) {
        lastMarqueeStep_ = time;
        marqueeOffset_ = SkinMarquee::advanced(marqueeOffset_);
    }
    update();
    // When nothing is left to animate, playbackChanged stops the timer.
    if (!shouldAnimate()) {
        playbackChanged();
    }
}

void SkinnedPlayerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing the widget again restarts the timer if playback needs it.
    playbackChanged();
}

void SkinnedPlayerView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    displayLink_.stop();
}

void SkinnedPlayerView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        update(); // the title bar follows the window's activation
    }
}

void SkinnedPlayerView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Widget pixels are divided by scale to get skin coordinates.
    const QPointF point = event->position() / scale;
    pressed_ = controlAt(point.x(), point.y());
    if (!pressed_) {
        // Everything outside the controls, title bar included, moves the window.
        if (QWindow* handle = window()->windowHandle()) {
            // Asks the window system to move the window with the pointer.
            handle->startSystemMove();
        }
        return;
    }
    if (*pressed_ == Control::position) {
        seekPreview_ = seekFraction(point.x());
    }
    update();
}

void SkinnedPlayerView::mouseMoveEvent(QMouseEvent* event)
{
    // Only a drag that began on the seek bar moves the preview.
    if (pressed_ != Control::position) {
        return;
    }
    seekPreview_ = seekFraction(event->position().x() / scale);
    update();
}

void SkinnedPlayerView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Both are cleared whatever the outcome, so the next press starts fresh.
    const std::optional<Control> released = std::exchange(pressed_, std::nullopt);
    const std::optional<double> preview = std::exchange(seekPreview_, std::nullopt);
    if (released == Control::position && preview) {
        // The reducer clamps the time to the track; where the button comes up does not matter.
        if (const PlaybackState& playback = store_.state().playback; playback.current) {
            // For example, a preview of 0.5 on a 200-second track sends Seek 100; nothing is sent
            // without a current track.
            store_.send(Action::Seek{*preview * playback.length()});
        }
    } else if (released) {
        const QPointF point = event->position() / scale;
        // Releasing outside the pressed control cancels it.
        if (contains(rectOf(*released), point.x(), point.y())) {
            perform(*released);
        }
    }
    update();
}

void SkinnedPlayerView::perform(Control control)
{
    // Play toggles only when stopped, while pause and stop toggle only when playing. This keeps a
    // second press of the same button from flipping playback back; stop acts like pause here.
    const bool playing = store_.state().playback.isPlaying();
    switch (control) {
    case Control::previous:
        store_.send(Action::Previous{});
        break;
    case Control::play:
        if (!playing) {
            store_.send(Action::TogglePlayPause{});
        }
        break;
    case Control::pause:
    case Control::stop:
        if (playing) {
            store_.send(Action::TogglePlayPause{});
        }
        break;
    case Control::next:
        store_.send(Action::Next{});
        break;
    case Control::eject:
        library_.choose();
        break;
    case Control::shuffle:
        store_.send(Action::ToggleShuffle{});
        break;
    case Control::repeatButton:
        store_.send(Action::CycleRepeat{});
        break;
    case Control::position:
        break;
    case Control::close:
        // Closing, not hiding: with nothing else left open, the application ends as with its last window.
        window()->close();
        break;
    }
}

void SkinnedPlayerView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Load Winamp Skin…"), this, [this] { library_.choose(); });
    menu.addAction(QStringLiteral("Use Zivoduvav Style"), this, [this] { library_.clear(); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Show Quillfern"), this, &SkinnedPlayerView::showMainRequested);
    // exec blocks until the menu closes, which keeps the stack-owned menu alive while it is open.
    menu.exec(event->globalPos());
}

} // namespace qf
