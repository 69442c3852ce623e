#include "app/ui/ambient/AmbientField.h"

#include "app/ui/ambient/AmbientImages.h"
#include "app/ui/ambient/AmbientRaster.h"
#include "app/ui/frame/DisplayPreferences.h"
#include "app/ui/frame/Theme.h"

#include <QEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <numbers>

namespace qf {

namespace {

constexpr double rayRadians = 0.5;
// A long pause (a stalled loop) advances the motion by at most this much; a frame's ordinary
// interval, also the background window's, advances it fully, or the motion would slow down.
constexpr double longestStep = 2.0 * AmbientField::inactiveFrameMilliseconds / 1000;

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
    std::vector<QRect> moved = motes_.advance(step, QSizeF(size()), devicePixelRatioF());
    QRegion changed = regionOf(moved);
    const QRegion stale = tiles_.takeStale(fieldPose_, currentPose(), size(), glowColour());
    if (!stale.isEmpty()) {
        fieldStale_ = true;
        changed += stale;
    }
    if (!changed.isEmpty())
        repaint(changed);
}

AmbientScene::Pose AmbientField::currentPose() const
{
    return AmbientScene::poseAt(animationsStarted_ ? std::optional(time_) : std::nullopt);
}

void AmbientField::buildSprites()
{
    const AmbientScene::Layout places = AmbientScene::layout(QSizeF(size()) / fieldDivisor);
    lightSprite_ = AmbientImages::radialSprite(qRound(places.light.width()), Theme::accentDeep(), 0.9);
    glowSprite_ = AmbientImages::radialSprite(qRound(places.glow.width()), glowColour(), 0.8);
    raySprite_ = AmbientImages::raySprite(places.ray);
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
    const AmbientScene::Layout places = AmbientScene::layout(QSizeF(size()) / fieldDivisor);
    const AmbientScene::Pose pose = currentPose();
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
    AmbientRaster::fade(fieldAcross_, AmbientImages::grainKeep(), fieldFaded_);
    fieldPose_ = pose;
    fieldStale_ = false;
    ++fieldRenders_;
}

void AmbientField::composeField(const QRect& area, bool grain, QImage& out) const
{
    if (grain)
        AmbientRaster::scaleDownUnder(fieldFaded_, AmbientImages::grainOverlay(), fieldDivisor, area, out);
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
        tiles_.restart();
    // Each of the region's rectangles that a mote's area reaches into is composed in one piece, the
    // field, the motes, then the grain over all; a moved mote's rectangle is one of them. Every
    // pixel of a mote that the region holds lies in one of them.
    const std::vector<AmbientMotes::Mote>& motes = motes_.motes();
    std::vector<QRect> areas;
    areas.reserve(motes.size());
    for (const AmbientMotes::Mote& mote : motes)
        areas.push_back(AmbientMotes::areaOf(mote));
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
    const QImage& grain = AmbientImages::grainOverlay();
    const int keep = AmbientImages::grainKeep();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const QRect& rect : withMotes) {
        std::optional<QImage> target = windowImagePart(painter, rect);
        if (target)
            composeField(rect, false, *target);
        else
            drawField(painter, rect, false);
        painter.setClipRect(rect);
        for (std::size_t index = 0; index < motes.size(); ++index) {
            if (!areas[index].intersects(rect))
                continue;
            const AmbientMotes::Mote& mote = motes[index];
            const QRectF box = AmbientMotes::moteBox(mote.drawnPosition, mote.side);
            if (target) {
                AmbientRaster::drawScaled(AmbientImages::moteImage(), box, mote.drawnAlpha, rect, *target);
            } else {
                painter.setOpacity(mote.drawnAlpha);
                painter.drawImage(box, AmbientImages::moteImage());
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
