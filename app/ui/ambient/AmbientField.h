#pragma once

#include "app/ui/ambient/AmbientMotes.h"
#include "app/ui/ambient/AmbientScene.h"
#include "app/ui/ambient/AmbientTiles.h"
#include "core/ArtworkRef.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace qf {

// The slow background behind onboarding and the now-playing page: a deep blue light drifting in
// from the top left, a glow in the artwork's colour breathing in the middle, a faint swaying ray,
// dust motes floating outwards and a fixed film grain. It moves only while running, shown on an
// exposed window and Reduce Motion is off (5 frames a second, 4 while the window is not active);
// otherwise it freezes. Each frame costs about half a millisecond of processor time whatever is
// drawn (the timer's wake-up, Qt waiting for the display server to finish reading the shared image
// before painting it again, and sending it), so frames come no more often than the motes need: a
// mote is drawn again only once it has moved a whole pixel, the slower ones between two frames or
// more, the fastest two pixels in one.
// The large layers are soft, so they are drawn at an eighth of the size, scaled up by hand into
// the window, and only where their slow motion has changed a pixel by a visible step; each frame in
// between repaints just the motes' small rectangles.
class AmbientField : public QWidget {
    Q_OBJECT

public:
    static constexpr int frameMilliseconds = 200;
    static constexpr int inactiveFrameMilliseconds = 250;
    // The large layers are drawn at 1/fieldDivisor of the view's size.
    static constexpr int fieldDivisor = 8;

    explicit AmbientField(QWidget* parent = nullptr);

    // The glow's tint for an artwork: its background colour, none without one.
    static std::optional<QColor> tintFor(const std::optional<ArtworkRef>& palette);

    // The glow's colour; none takes the deep accent.
    void setTint(std::optional<QColor> tint);
    const std::optional<QColor>& tint() const { return tint_; }
    QColor glowColour() const;
    // True while the host's playback runs.
    void setRunning(bool running);

    bool isMoving() const { return timer_.isActive(); }
    int frameInterval() const { return timer_.interval(); }
    // Seconds the animations have run; stands still while frozen.
    double animationTime() const { return time_; }
    // Layers rebuilt for a new size or tint (tests: a repeated tint changes nothing).
    int spriteBuilds() const { return spriteBuilds_; }
    // Times the large layers were drawn (tests: far fewer than the frames while moving).
    int fieldRenders() const { return fieldRenders_; }
    int frames() const { return frames_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads Reduce Motion again, then updates the motion: on show, hide, exposure, start and an
    // override of the setting, not on every frame, where reading it cost more than a small frame.
    void followSettings();
    // Starts, stops or paces the frames for what the view is now; on each change of it (activation
    // included) rather than on every frame.
    void updateMotion();
    bool isExposed() const;
    void tick();
    AmbientScene::Pose currentPose() const;
    void buildSprites();
    void renderField();
    // Writes the field in `area` at full size, with the grain over it or not, into `out` from its
    // top left.
    void composeField(const QRect& area, bool grain, QImage& out) const;
    // The part of the window's own image that `area` covers, when the painter draws straight into
    // a plain image at one device pixel per pixel (the window's raster backing store): the field
    // is written there rather than composed aside and copied.
    std::optional<QImage> windowImagePart(QPainter& painter, const QRect& area) const;
    // The field in `area` through the painter.
    void drawField(QPainter& painter, const QRect& area, bool grain);

    std::optional<QColor> tint_;
    bool wantsMotion_ = false;
    bool reduceMotion_ = false;
    // The animations start at the first activation and from then on only pause and resume.
    bool animationsStarted_ = false;
    double time_ = 0;
    QTimer timer_;
    QElapsedTimer clock_;
    AmbientMotes motes_;
    QPointer<QObject> watchedWindow_;
    QImage lightSprite_;
    QImage glowSprite_;
    QImage raySprite_;
    QSize spriteSize_;
    bool tintChanged_ = false;
    int spriteBuilds_ = 0;
    // The large layers at a small size, as last drawn at `fieldPose_`.
    QImage field_;
    AmbientScene::Pose fieldPose_;
    bool fieldStale_ = true;
    AmbientTiles tiles_{fieldDivisor};
    int fieldRenders_ = 0;
    // The field scaled across to the view's width, rows still at the small size.
    QImage fieldAcross_;
    // The same faded to what shows through the grain.
    QImage fieldFaded_;
    std::vector<std::uint32_t> scratch_;
    int frames_ = 0;
};

} // namespace qf
