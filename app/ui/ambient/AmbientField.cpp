#include "app/ui/ambient/AmbientField.h"

#include "app/ui/ambient/AmbientRaster.h"
#include "app/ui/frame/DisplayPreferences.h"
#include "app/ui/frame/Theme.h"

#include <QEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace qf {

namespace {

constexpr double driftSeconds = 24;
constexpr QPointF driftBy{60, 40};
constexpr double breatheSeconds = 11;
constexpr double sweepSeconds = 30;
constexpr double sweepRadians = 0.12;
constexpr double rayRadians = 0.5;
constexpr double glowOpacity = 0.35;
constexpr double motesPerSecond = 3;
constexpr double moteLifetime = 14;
constexpr double moteAlpha = 0.6;
constexpr double moteFadePerSecond = 0.06;
constexpr double grainOpacity = 0.05;
// A long pause (a stalled loop) advances the motion by at most this much; a frame's ordinary
// interval, also the background window's, advances it fully, or the motion would slow down.
constexpr double longestStep = 2.0 * AmbientField::inactiveFrameMilliseconds / 1000;

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// 0 → 1 → 0 over two durations, as an animation that reverses on every second pass.
double backAndForth(double time, double duration)
{
    const double phase = std::fmod(time, 2 * duration) / duration;
    return phase <= 1 ? phase : 2 - phase;
}

double easeInOut(double t)
{
    return t * t * (3 - 2 * t);
}

QImage radialSprite(int side, const QColor& colour, qreal alpha)
{
    QImage sprite(std::max(side, 1), std::max(side, 1), QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    QPainter painter(&sprite);
    const QPointF centre(sprite.width() / 2.0, sprite.height() / 2.0);
    QRadialGradient gradient(centre, sprite.width() / 2.0);
    gradient.setColorAt(0, withAlpha(colour, alpha));
    gradient.setColorAt(1, withAlpha(colour, 0));
    painter.fillRect(sprite.rect(), gradient);
    return sprite;
}

const QImage& moteImage()
{
    static const QImage image = [] {
        QImage mote(8, 8, QImage::Format_ARGB32_Premultiplied);
        mote.fill(Qt::transparent);
        QPainter painter(&mote);
        QRadialGradient gradient(QPointF(4, 4), 4);
        // A white dot coloured like the text.
        gradient.setColorAt(0, Theme::text());
        gradient.setColorAt(1, withAlpha(Theme::text(), 0));
        painter.fillRect(mote.rect(), gradient);
        return mote;
    }();
    return image;
}

// The grain tile as a layer drawn over the field at the grain's opacity.
const QImage& grainOverlay()
{
    static const QImage overlay = [] {
        const QImage& tile = AmbientField::grainTile();
        QImage layer(tile.size(), QImage::Format_ARGB32_Premultiplied);
        const int alpha = qRound(grainOpacity * 255);
        for (int y = 0; y < tile.height(); ++y) {
            const uchar* grey = tile.constScanLine(y);
            auto* row = reinterpret_cast<QRgb*>(layer.scanLine(y));
            for (int x = 0; x < tile.width(); ++x) {
                const int level = (grey[x] * alpha + 127) / 255;
                row[x] = qRgba(level, level, level, alpha);
            }
        }
        return layer;
    }();
    return overlay;
}

// How much of the field shows through the grain laid over it, in 255ths.
int grainKeep()
{
    return 255 - qAlpha(grainOverlay().pixel(0, 0));
}

// The light's colour channels with the canvas's beneath, in 8-bit steps.
struct Channels {
    int glow[3];
    int canvas[3];
    int light[3];
};

Channels channelsOf(const QColor& glow)
{
    const QColor canvas = Theme::canvas();
    const QColor light = Theme::accentDeep();
    return {{glow.red(), glow.green(), glow.blue()},
            {canvas.red(), canvas.green(), canvas.blue()},
            {light.red(), light.green(), light.blue()}};
}

// The light's steepest channel over the canvas, in 8-bit steps.
int lightRise(const Channels& channels)
{
    int rise = 0;
    for (int c = 0; c < 3; ++c)
        rise = std::max(rise, std::abs(channels.light[c] - channels.canvas[c]));
    return rise;
}

// How far the glow's colour lies from what it is laid over, the canvas under the light at any
// strength from `weakest` to `strongest`, in 8-bit steps: a change of the glow's opacity moves a
// pixel by that share of it.
double glowContrast(const Channels& channels, double weakest, double strongest)
{
    double widest = 0;
    for (int c = 0; c < 3; ++c) {
        const double rise = channels.light[c] - channels.canvas[c];
        for (const double strength : {weakest, strongest})
            widest = std::max(widest, std::abs(channels.glow[c] - (channels.canvas[c] + strength * rise)));
    }
    return widest;
}

// How far `point` lies from the farthest point of `area`.
double farthestFrom(const QRectF& area, QPointF point)
{
    return std::hypot(std::max(point.x() - area.left(), area.right() - point.x()),
                      std::max(point.y() - area.top(), area.bottom() - point.y()));
}

// How far `point` lies from the nearest point of `area`; 0 inside it.
double distanceTo(const QRectF& area, QPointF point)
{
    const double dx = std::max({area.left() - point.x(), 0.0, point.x() - area.right()});
    const double dy = std::max({area.top() - point.y(), 0.0, point.y() - area.bottom()});
    return std::hypot(dx, dy);
}

QRectF moteBox(QPointF centre, qreal side)
{
    QRectF box(0, 0, side, side);
    box.moveCenter(centre);
    return box;
}

// How much a move between two poses changes the pixels of an area of a view of one size with one
// glow colour (an upper estimate, in 8-bit colour steps), with what depends only on the view
// worked out once: a frame measures every tile of the view.
class ChangeMeasure {
public:
    ChangeMeasure(QSizeF size, const QColor& glow)
        : places_(AmbientField::layout(size)), channels_(channelsOf(glow)), lightRadius_(places_.light.width() / 2),
          lightSlope_(0.9 * lightRise(channels_) / lightRadius_), raySlope_(0.05 * 255 / (places_.ray.width() / 2))
    {}

    double operator()(const AmbientField::Pose& from, const AmbientField::Pose& to, const QRectF& area) const
    {
        // Each layer is a linear fall-off, so a pixel changes by at most the move times the steepest
        // slope, and not at all beyond a layer's reach.
        const QPointF moved = to.drift - from.drift;
        const double lightMove = std::hypot(moved.x(), moved.y());
        const QPointF lightCentre = places_.light.center() + to.drift;
        const double lightGap = distanceTo(area, lightCentre);
        const double light = lightGap > lightRadius_ + lightMove ? 0 : lightMove * lightSlope_;
        // The glow lies over the light, as strong over the area as it is at either pose.
        const auto lightStrength = [&](double distance) { return 0.9 * std::max(0.0, 1 - distance / lightRadius_); };
        const double strongest = lightStrength(std::max(0.0, lightGap - lightMove));
        const double weakest = lightStrength(farthestFrom(area, lightCentre) + lightMove);
        const double glowReach =
            std::max(0.0, 1 - distanceTo(area, places_.glow.center()) / (places_.glow.width() / 2));
        const double glowStep =
            std::abs(to.glowOpacity - from.glowOpacity) * 0.8 * glowReach * glowContrast(channels_, weakest, strongest);
        const double ray = std::abs(to.sweep - from.sweep) * farthestFrom(area, places_.rayCentre) * raySlope_;
        return light + glowStep + ray;
    }

private:
    AmbientField::Layout places_;
    Channels channels_;
    double lightRadius_;
    double lightSlope_;
    double raySlope_;
};

bool samePose(const AmbientField::Pose& a, const AmbientField::Pose& b)
{
    return a.drift.x() == b.drift.x() && a.drift.y() == b.drift.y() && a.glowOpacity == b.glowOpacity &&
           a.sweep == b.sweep;
}

// A region of many small rectangles, added top to bottom: QRegion takes a rectangle wholly below its
// last one as it is, where one added out of order is merged with all the region's bands.
QRegion regionOf(std::vector<QRect>& rects)
{
    std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    QRegion region;
    for (const QRect& rect : rects)
        region += rect;
    return region;
}

} // namespace

AmbientField::Pose AmbientField::poseAt(std::optional<double> seconds)
{
    if (!seconds)
        return {QPointF(), glowOpacity, 0};
    return {driftBy * easeInOut(backAndForth(*seconds, driftSeconds)),
            0.25 + 0.2 * backAndForth(*seconds, breatheSeconds), sweepRadians * backAndForth(*seconds, sweepSeconds)};
}

double AmbientField::visibleChange(const Pose& from, const Pose& to, QSizeF size, const QColor& glow)
{
    return visibleChange(from, to, size, glow, QRectF(QPointF(), size));
}

double AmbientField::visibleChange(const Pose& from, const Pose& to, QSizeF size, const QColor& glow,
                                   const QRectF& area)
{
    return ChangeMeasure(size, glow)(from, to, area);
}

AmbientField::Layout AmbientField::layout(QSizeF size)
{
    const qreal s = std::max(size.width(), size.height());
    Layout result;
    result.light = QRectF(-0.25 * s, -0.25 * s, 1.1 * s, 1.1 * s);
    result.glow = QRectF(0, 0, 0.9 * s, 0.9 * s);
    result.glow.moveCenter(QPointF(size.width() / 2, size.height() / 2));
    result.ray = QSizeF(0.35 * s, 2 * s);
    result.rayCentre = QPointF(0.3 * size.width(), 0.3 * size.height());
    return result;
}

const QImage& AmbientField::grainTile()
{
    static const QImage tile = [] {
        QImage image(128, 128, QImage::Format_Grayscale8);
        std::uint64_t state = 0x9E3779B97F4A7C15ull;
        for (int y = 0; y < image.height(); ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                state = state * 0x5851F42D4C957F2Dull + 1;
                row[x] = static_cast<uchar>(state >> 56);
            }
        }
        return image;
    }();
    return tile;
}

std::optional<QColor> AmbientField::tintFor(const std::optional<ArtworkRef>& palette)
{
    if (!palette || !palette->background())
        return std::nullopt;
    const std::uint32_t rgb = *palette->background();
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

AmbientField::AmbientField(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &AmbientField::tick);
    connect(&DisplayPreferences::notifier(), &DisplayPreferencesNotifier::changed, this, &AmbientField::followSettings);
    reduceMotion_ = DisplayPreferences::reduceMotion();
}

QColor AmbientField::glowColour() const
{
    return tint_.value_or(Theme::accentDeep());
}

void AmbientField::setTint(std::optional<QColor> tint)
{
    if (tint == tint_)
        return;
    tint_ = tint;
    tintChanged_ = true;
    update();
}

void AmbientField::setRunning(bool running)
{
    if (running == wantsMotion_)
        return;
    wantsMotion_ = running;
    followSettings();
}

bool AmbientField::isExposed() const
{
    const QWidget* top = window();
    return top && top->windowHandle() && top->windowHandle()->isExposed();
}

void AmbientField::followSettings()
{
    reduceMotion_ = DisplayPreferences::reduceMotion();
    updateMotion();
}

void AmbientField::updateMotion()
{
    const bool active = isVisible() && isExposed() && wantsMotion_ && !reduceMotion_;
    if (!active) {
        timer_.stop();
        return;
    }
    animationsStarted_ = true;
    // Slower while the window is in the background, as the desktop would.
    const int interval = window()->isActiveWindow() ? frameMilliseconds : inactiveFrameMilliseconds;
    if (!timer_.isActive()) {
        clock_.start();
        timer_.start(interval);
    } else if (timer_.interval() != interval) {
        timer_.setInterval(interval);
    }
}

void AmbientField::tick()
{
    const double step = std::min(clock_.restart() / 1000.0, longestStep);
    ++frames_;
    time_ += step;
    std::vector<QRect> moved = advanceMotes(step);
    QRegion changed = regionOf(moved);
    const QRegion stale = takeStaleTiles(currentPose());
    if (!stale.isEmpty()) {
        fieldStale_ = true;
        changed += stale;
    }
    if (!changed.isEmpty())
        repaint(changed);
}

QSize AmbientField::tileGrid(QSize size)
{
    return {(size.width() + tileSide - 1) / tileSide, (size.height() + tileSide - 1) / tileSide};
}

QRect AmbientField::tileRect(int index, QSize grid, QSize size)
{
    return QRect(index % grid.width() * tileSide, index / grid.width() * tileSide, tileSide, tileSide) &
           QRect(QPoint(), size);
}

std::vector<bool> AmbientField::staleTiles(const std::vector<double>& changes)
{
    std::vector<bool> stale(changes.size(), false);
    if (std::none_of(changes.begin(), changes.end(), [](double change) { return change >= visibleStep; }))
        return stale;
    for (std::size_t index = 0; index < changes.size(); ++index)
        stale[index] = changes[index] >= visibleStep / 2;
    return stale;
}

QRegion AmbientField::takeStaleTiles(const Pose& now)
{
    const QSize grid = tileGrid(size());
    if (grid != tileGrid_) {
        tileGrid_ = grid;
        tilePoses_.assign(static_cast<std::size_t>(grid.width() * grid.height()), fieldPose_);
    }
    const ChangeMeasure measure(size(), glowColour());
    // A pixel near a tile's edge is blended from small pixels up to a small pixel beyond it.
    const auto reachOf = [](const QRectF& area) {
        return area.adjusted(-fieldDivisor, -fieldDivisor, fieldDivisor, fieldDivisor);
    };
    // Most frames no tile is due: the change over the whole view from each pose the tiles were drawn
    // at (tiles drawn together share one) bounds every tile's, and spares measuring each.
    const QRectF view = reachOf(QRectF(rect()));
    double bound = 0;
    for (std::size_t index = 0; index < tilePoses_.size(); ++index) {
        if (index == 0 || !samePose(tilePoses_[index], tilePoses_[index - 1]))
            bound = std::max(bound, measure(tilePoses_[index], now, view));
    }
    if (bound < visibleStep)
        return {};
    std::vector<double> changes(tilePoses_.size());
    for (std::size_t index = 0; index < tilePoses_.size(); ++index)
        changes[index] = measure(tilePoses_[index], now, reachOf(QRectF(tileRect(int(index), grid, size()))));
    const std::vector<bool> due = staleTiles(changes);
    QRegion stale;
    for (std::size_t index = 0; index < tilePoses_.size(); ++index) {
        if (due[index]) {
            stale += tileRect(int(index), grid, size());
            tilePoses_[index] = now;
        }
    }
    return stale;
}

AmbientField::Pose AmbientField::currentPose() const
{
    return poseAt(animationsStarted_ ? std::optional(time_) : std::nullopt);
}

bool AmbientField::movedAPixel(QPointF drawn, QPointF now, qreal devicePixelRatio)
{
    const QPointF moved = (now - drawn) * devicePixelRatio;
    return std::max(std::abs(moved.x()), std::abs(moved.y())) >= 1;
}

QRect AmbientField::moteArea(QPointF centre, qreal side)
{
    return moteBox(centre, side).toAlignedRect().adjusted(-1, -1, 1, 1);
}

QRect AmbientField::areaOf(const Mote& mote)
{
    return moteArea(mote.drawnPosition, mote.side);
}

std::vector<QRect> AmbientField::advanceMotes(double seconds)
{
    // One rectangle for each mote that moved, where it was and is: it moves by about a pixel, so
    // this is barely larger than the two and cuts the region into far fewer pieces.
    std::vector<QRect> changed;
    const qreal ratio = devicePixelRatioF();
    for (Mote& mote : motes_) {
        mote.position += mote.velocity * seconds;
        mote.age += seconds;
        mote.alpha -= moteFadePerSecond * seconds;
        const bool gone = mote.age >= moteLifetime || mote.alpha <= 0;
        if (!gone && !movedAPixel(mote.drawnPosition, mote.position, ratio))
            continue;
        const QRect before = areaOf(mote);
        mote.drawnPosition = mote.position;
        mote.drawnAlpha = mote.alpha;
        changed.push_back(gone ? before : before.united(areaOf(mote)));
    }
    std::erase_if(motes_, [](const Mote& mote) { return mote.age >= moteLifetime || mote.alpha <= 0; });
    birthDebt_ += motesPerSecond * seconds;
    std::uniform_real_distribution<double> unit(0, 1);
    while (birthDebt_ >= 1) {
        birthDebt_ -= 1;
        const double angle = unit(random_) * 2 * std::numbers::pi;
        const double speed = 6 + (unit(random_) * 2 - 1) * 4;
        const double scale = 0.5 + (unit(random_) * 2 - 1) * 0.4;
        const QPointF position(unit(random_) * width(), unit(random_) * height());
        motes_.push_back({position, QPointF(std::cos(angle), std::sin(angle)) * speed, 8 * scale, moteAlpha, 0,
                          position, moteAlpha});
        changed.push_back(areaOf(motes_.back()));
    }
    return changed;
}

void AmbientField::buildSprites()
{
    const Layout places = layout(QSizeF(size()) / fieldDivisor);
    lightSprite_ = radialSprite(qRound(places.light.width()), Theme::accentDeep(), 0.9);
    glowSprite_ = radialSprite(qRound(places.glow.width()), glowColour(), 0.8);
    raySprite_ = QImage(std::max(1, qRound(places.ray.width())), std::max(1, qRound(places.ray.height())),
                        QImage::Format_ARGB32_Premultiplied);
    raySprite_.fill(Qt::transparent);
    {
        QPainter painter(&raySprite_);
        QLinearGradient stripe(0, 0, raySprite_.width(), 0);
        stripe.setColorAt(0, withAlpha(Qt::white, 0));
        stripe.setColorAt(0.5, withAlpha(Qt::white, 0.05));
        stripe.setColorAt(1, withAlpha(Qt::white, 0));
        painter.fillRect(raySprite_.rect(), stripe);
    }
    spriteSize_ = size();
    tintChanged_ = false;
    fieldStale_ = true;
    ++spriteBuilds_;
}

void AmbientField::renderField()
{
    const QSize small((width() + fieldDivisor - 1) / fieldDivisor, (height() + fieldDivisor - 1) / fieldDivisor);
    if (field_.size() != small.expandedTo(QSize(1, 1)))
        field_ = QImage(small.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    field_.fill(Theme::canvas());
    QPainter painter(&field_);
    // Sub-pixel placement keeps the slow drift smooth at the small size.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const Layout places = layout(QSizeF(size()) / fieldDivisor);
    const Pose pose = currentPose();
    // Drawn in bands of a few dozen rows: Qt spreads a taller draw across its helper threads and
    // waits for them, and waking them costs more than this small picture.
    constexpr int bandRows = 48;
    for (int top = 0; top < field_.height(); top += bandRows) {
        painter.resetTransform();
        painter.setClipRect(QRect(0, top, field_.width(), bandRows));
        painter.drawImage(places.light.translated(pose.drift / fieldDivisor), lightSprite_);

        painter.setOpacity(pose.glowOpacity);
        painter.drawImage(places.glow, glowSprite_);
        painter.setOpacity(1);

        painter.translate(places.rayCentre);
        // Top-down coordinates: the ray leans clockwise and sways back.
        painter.rotate((rayRadians - pose.sweep) * 180 / std::numbers::pi);
        painter.drawImage(QRectF(QPointF(-places.ray.width() / 2, -places.ray.height() / 2), places.ray), raySprite_);
    }
    painter.end();
    const QSize across(std::max(width(), 1), field_.height());
    if (fieldAcross_.size() != across) {
        fieldAcross_ = QImage(across, QImage::Format_RGB32);
        fieldFaded_ = QImage(across, QImage::Format_RGB32);
    }
    AmbientRaster::scaleAcross(field_, fieldDivisor, fieldAcross_);
    AmbientRaster::fade(fieldAcross_, grainKeep(), fieldFaded_);
    fieldPose_ = pose;
    fieldStale_ = false;
    ++fieldRenders_;
}

void AmbientField::composeField(const QRect& area, bool grain, QImage& out) const
{
    if (grain)
        AmbientRaster::scaleDownUnder(fieldFaded_, grainOverlay(), fieldDivisor, area, out);
    else
        AmbientRaster::scaleDown(fieldAcross_, fieldDivisor, area, out);
}

std::optional<QImage> AmbientField::windowImagePart(QPainter& painter, const QRect& area) const
{
    const QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image || devicePixelRatioF() != 1)
        return std::nullopt;
    auto* image = static_cast<QImage*>(device);
    const bool plain =
        image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied;
    const QTransform& transform = painter.deviceTransform();
    if (!plain || image->devicePixelRatio() != 1 || !image->isDetached() || transform.type() > QTransform::TxTranslate)
        return std::nullopt;
    const QRect placed = area.translated(qRound(transform.dx()), qRound(transform.dy()));
    if (!image->rect().contains(placed))
        return std::nullopt;
    uchar* first = image->bits() + placed.top() * image->bytesPerLine() + placed.left() * 4;
    return QImage(first, placed.width(), placed.height(), image->bytesPerLine(), QImage::Format_RGB32);
}

void AmbientField::drawField(QPainter& painter, const QRect& area, bool grain)
{
    if (std::optional<QImage> target = windowImagePart(painter, area)) {
        composeField(area, grain, *target);
        return;
    }
    const qsizetype pixels = qsizetype(area.width()) * area.height();
    if (std::ssize(scratch_) < pixels)
        scratch_.resize(static_cast<std::size_t>(pixels));
    QImage picture(reinterpret_cast<uchar*>(scratch_.data()), area.width(), area.height(), QImage::Format_RGB32);
    composeField(area, grain, picture);
    painter.drawImage(area.topLeft(), picture);
}

void AmbientField::paintEvent(QPaintEvent* event)
{
    if (spriteSize_ != size() || tintChanged_)
        buildSprites();
    if (fieldStale_)
        renderField();
    QPainter painter(this);
    const QRegion& region = event->region();
    // All of the view is drawn at the field's pose: its tiles start again from there.
    if (region == QRegion(rect()))
        tileGrid_ = QSize();
    // Each of the region's rectangles that a mote's area reaches into is composed in one piece, the
    // field, the motes, then the grain over all; a moved mote's rectangle is one of them. Every
    // pixel of a mote that the region holds lies in one of them.
    std::vector<QRect> areas;
    areas.reserve(motes_.size());
    for (const Mote& mote : motes_)
        areas.push_back(areaOf(mote));
    std::vector<QRect> withMotes;
    for (const QRect& rect : region) {
        if (std::any_of(areas.begin(), areas.end(), [&](const QRect& area) { return area.intersects(rect); })) {
            withMotes.push_back(rect);
            continue;
        }
        // Where no mote is, the field and the grain over it come from one pass, in bands that are
        // composed and copied while they are still in the cache.
        constexpr int bandRows = 32;
        for (int top = rect.top(); top <= rect.bottom(); top += bandRows) {
            const QRect band(rect.left(), top, rect.width(), std::min(bandRows, rect.bottom() + 1 - top));
            drawField(painter, band, true);
        }
    }
    const QImage& grain = grainOverlay();
    const int keep = grainKeep();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const QRect& rect : withMotes) {
        std::optional<QImage> target = windowImagePart(painter, rect);
        if (target)
            composeField(rect, false, *target);
        else
            drawField(painter, rect, false);
        painter.setClipRect(rect);
        for (std::size_t index = 0; index < motes_.size(); ++index) {
            if (!areas[index].intersects(rect))
                continue;
            const Mote& mote = motes_[index];
            const QRectF box = moteBox(mote.drawnPosition, mote.side);
            if (target) {
                AmbientRaster::drawScaled(moteImage(), box, mote.drawnAlpha, rect, *target);
            } else {
                painter.setOpacity(mote.drawnAlpha);
                painter.drawImage(box, moteImage());
            }
        }
        painter.setOpacity(1);
        painter.setClipping(false);
        if (target)
            AmbientRaster::tileOver(grain, keep, rect, *target);
        else
            painter.fillRect(rect, QBrush(grain));
    }
}

void AmbientField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QObject* handle = window()->windowHandle();
    if (handle != watchedWindow_) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = handle;
        if (watchedWindow_)
            watchedWindow_->installEventFilter(this);
    }
    followSettings();
}

void AmbientField::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    followSettings();
}

bool AmbientField::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // A window passes its activation on to its shown widgets.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        updateMotion();
    return handled;
}

bool AmbientField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedWindow_ && event->type() == QEvent::Expose)
        QMetaObject::invokeMethod(this, &AmbientField::followSettings, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

} // namespace qf
