#pragma once

#include "core/ArtworkRef.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <random>
#include <vector>

namespace qf {

// The slow background behind onboarding and the now-playing page: a deep blue light drifting in
// from the top left, a glow in the artwork's colour breathing in the middle, a faint swaying ray,
// dust motes floating outwards and a fixed film grain. It moves only while running, shown on an
// exposed window and Reduce Motion is off (at most 30 frames a second, 10 while the window is not
// active); otherwise it freezes.
// The large layers are soft, so they are drawn at an eighth of the size and scaled up, and only
// when their slow motion has changed a pixel by a visible step; each frame in between repaints
// just the motes' small rectangles, so the content over the field is left alone.
class AmbientField : public QWidget {
    Q_OBJECT

public:
    static constexpr int frameMilliseconds = 34;
    static constexpr int inactiveFrameMilliseconds = 100;
    // The large layers are drawn at 1/fieldDivisor of the view's size.
    static constexpr int fieldDivisor = 8;

    // Where the layers sit in a view of `size` (top-down coordinates).
    struct Layout {
        QRectF light;
        QRectF glow;
        QSizeF ray;
        QPointF rayCentre;
    };
    static Layout layout(QSizeF size);

    // Where the slow layers are at one moment.
    struct Pose {
        QPointF drift;
        double glowOpacity = 0;
        double sweep = 0;
    };
    // The pose `seconds` into the animations; the resting pose before they first start.
    static Pose poseAt(std::optional<double> seconds);
    // The largest change, in 8-bit colour steps, that moving from one pose to another makes to any
    // pixel of a view of `size` with this glow colour (an upper estimate).
    static double visibleChange(const Pose& from, const Pose& to, QSizeF size, const QColor& glow);

    // 128 × 128 grey noise from a fixed generator, the same in every run.
    static const QImage& grainTile();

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Mote {
        QPointF position;
        QPointF velocity;
        qreal side;
        qreal alpha;
        qreal age;
    };

    void updateMotion();
    bool isExposed() const;
    void tick();
    void advanceMotes(double seconds);
    QRegion moteRegion() const;
    Pose currentPose() const;
    void buildSprites();
    void renderField();

    std::optional<QColor> tint_;
    bool wantsMotion_ = false;
    // The animations start at the first activation and from then on only pause and resume.
    bool animationsStarted_ = false;
    double time_ = 0;
    double birthDebt_ = 0;
    QTimer timer_;
    QElapsedTimer clock_;
    std::mt19937 random_{0x51u};
    std::vector<Mote> motes_;
    QPointer<QObject> watchedWindow_;
    QImage lightSprite_;
    QImage glowSprite_;
    QImage raySprite_;
    QSize spriteSize_;
    bool tintChanged_ = false;
    int spriteBuilds_ = 0;
    // The large layers at a small size, as last drawn at `fieldPose_`.
    QImage field_;
    Pose fieldPose_;
    bool fieldStale_ = true;
    int fieldRenders_ = 0;
    int frames_ = 0;
};

} // namespace qf
