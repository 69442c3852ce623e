#pragma once

#include "app/skin/SkinLibrary.h"
#include "app/skin/SpriteImages.h"
#include "core/PlaybackState.h"
#include "core/SkinLayout.h"
#include "core/SpectrumAnalyser.h"

#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace qf {

class UiStore;
class WindowInUse;

// The classic Winamp 2 main window drawn from a skin at twice its size with hard pixel edges: its
// transport buttons, shuffle and repeat, seek bar and close button work against the store, and it
// shows the clock, the title marquee, the play state and the spectrum analyser of local audio.
// All geometry is in skin pixels (275 by 116, origin top left). Main thread only.
class SkinnedPlayerView : public QWidget {
    Q_OBJECT

public:
    // The clickable areas, in hit-testing order.
    enum class Control { previous, play, pause, stop, next, eject, shuffle, repeatButton, position, close };
    static constexpr std::array allControls{Control::previous, Control::play,  Control::pause,   Control::stop,
                                            Control::next,     Control::eject, Control::shuffle, Control::repeatButton,
                                            Control::position, Control::close};

    static constexpr int scale = 2;
    static constexpr int width = 550;
    static constexpr int height = 232;
    static constexpr int framesPerSecond = 60;

    SkinnedPlayerView(std::shared_ptr<const Skin> skin, UiStore& store, SkinLibrary& library = SkinLibrary::shared(),
                      QWidget* parent = nullptr);

    const std::shared_ptr<const Skin>& skin() const { return skin_; }
    void setSkin(std::shared_ptr<const Skin> skin);
    // Starts or stops the animation to match playback and visibility, and redraws.
    void playbackChanged();

    bool isAnimating() const { return displayLink_.isActive(); }
    std::int64_t marqueeOffset() const { return marqueeOffset_; }
    std::optional<Control> pressed() const { return pressed_; }
    std::optional<double> seekPreview() const { return seekPreview_; }

    static SkinLayout::Rect rectOf(Control control);

signals:
    // "Show Quillfern" was chosen from the view's menu.
    void showMainRequested();

public:
    // The first control whose rectangle holds the point, in skin pixels.
    static std::optional<Control> controlAt(double x, double y);
    // The skin's window shape at the view's scale; empty when the skin has no mask.
    static QRegion shapeOf(const Skin& skin, int pixelScale);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What drawing reads of the playback state.
    struct PlaybackSlice {
        PlaybackStatus status = PlaybackStatus::stopped;
        std::optional<Track> current;
        Position position = Position::zero();
        bool shuffle = false;
        RepeatMode repeatMode = RepeatMode::off;

        static PlaybackSlice of(const PlaybackState& playback);

        bool operator==(const PlaybackSlice&) const = default;
    };

    // Seconds on the monotonic clock, and now in seconds since 2001.
    static double uptime();
    static double now();

    // The accessible name, the window shape and the drawing clip of the current skin.
    void shapeToSkin();
    void storeChanged();
    void tick();
    bool shouldAnimate() const;
    void perform(Control control);
    void drawSprite(QPainter& painter, const Sprite& sprite, double x, double y);
    void drawTransport(QPainter& painter, const PlaybackState& playback);
    void drawTime(QPainter& painter, const PlaybackState& playback, double now);
    void drawMarquee(QPainter& painter, const PlaybackState& playback);
    void drawVisualizer(QPainter& painter, const PlaybackState& playback);
    void drawSliders(QPainter& painter, const PlaybackState& playback, double now);

    std::shared_ptr<const Skin> skin_;
    UiStore& store_;
    SkinLibrary& library_;
    // The title bar is drawn active while the user uses the panel, which never takes the keyboard.
    WindowInUse* inUse_;
    SpriteImages sprites_;
    QRegion clip_;
    PlaybackSlice shown_;
    std::optional<Control> pressed_;
    // A fraction of the track while the seek bar is pressed; not clamped while dragging.
    std::optional<double> seekPreview_;
    SpectrumAnalyser analyser_;
    QTimer displayLink_;
    // Pixels the marquee has scrolled; only grows (wrapping rather than overflowing).
    std::int64_t marqueeOffset_ = 0;
    double lastMarqueeStep_ = 0;
};

} // namespace qf
