#pragma once

#include "core/ArtworkRef.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <random>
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
    // The change, in 8-bit colour steps, at which the large layers are drawn again. They are soft:
    // a step of one spread over a blob hundreds of pixels wide is not seen, and drawing at every
    // such step redraws the whole window twice as often.
    static constexpr double visibleStep = 2;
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
    // pixel of a view of `size` with this glow colour (an upper estimate), in all of it or in `area`.
    static double visibleChange(const Pose& from, const Pose& to, QSizeF size, const QColor& glow);
    static double visibleChange(const Pose& from, const Pose& to, QSizeF size, const QColor& glow, const QRectF& area);
    // The large layers are redrawn tile by tile, each once it has changed by a visible step, since
    // the glow breathes most in the middle and hardly at all near the edges.
    static constexpr int tileSide = 160;
    // How many tiles across and down cover a view of `size`, and the tile at `index`, counted row
    // by row, cut to the view.
    static QSize tileGrid(QSize size);
    static QRect tileRect(int index, QSize grid, QSize size);
    // Which tiles to draw again, from how much each has changed since it was drawn: none until one
    // has changed by a visible step, then every one that has come half way, so that tiles are
    // redrawn together rather than each in a frame of its own.
    static std::vector<bool> staleTiles(const std::vector<double>& changes);
    // The pixels a mote drawn at `centre`, `side` wide, may change: what a frame repaints where it
    // was and where it is.
    static QRect moteArea(QPointF centre, qreal side);

    // Whether a mote drawn at `drawn` must be drawn again at `now`: once it has moved a whole device
    // pixel across or down. A smaller move changes its few pixels by a shade, and repainting it for
    // that costs a whole frame.
    static bool movedAPixel(QPointF drawn, QPointF now, qreal devicePixelRatio);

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
    struct Mote {
        QPointF position;
        QPointF velocity;
        qreal side;
        qreal alpha;
        qreal age;
        // Where and how strongly it was last drawn: it stays there until it has moved a pixel.
        QPointF drawnPosition;
        qreal drawnAlpha;
    };

    // Reads Reduce Motion again, then updates the motion: on show, hide, exposure, start and an
    // override of the setting, not on every frame, where reading it cost more than a small frame.
    void followSettings();
    // Starts, stops or paces the frames for what the view is now; on each change of it (activation
    // included) rather than on every frame.
    void updateMotion();
    bool isExposed() const;
    void tick();
    // Moves the motes on, lets old ones go and new ones in; where that changed the picture.
    std::vector<QRect> advanceMotes(double seconds);
    static QRect areaOf(const Mote& mote);
    Pose currentPose() const;
    // The tiles to draw again (see staleTiles); from now on they count as drawn at `now`.
    QRegion takeStaleTiles(const Pose& now);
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
    // The pose each tile of the view was last drawn at, row by row, `tileGrid_` wide.
    std::vector<Pose> tilePoses_;
    QSize tileGrid_;
    int fieldRenders_ = 0;
    // The field scaled across to the view's width, rows still at the small size.
    QImage fieldAcross_;
    // The same faded to what shows through the grain.
    QImage fieldFaded_;
    std::vector<std::uint32_t> scratch_;
    int frames_ = 0;
};

} // namespace qf
