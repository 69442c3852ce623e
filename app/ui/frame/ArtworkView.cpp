/*
 * Draws one cover square. The constructor takes an image only from the cache, showing starts a
 * load through startLoad, and the load coroutine shows the loader's answer only if generation_
 * still matches the load that asked. showImage either swaps the image at once or, with settle,
 * keeps the old one in leaving_ and runs a 0 to 1 animation that paintEvent uses to cross-fade and
 * scale the two. Hiding bumps the generation so a pending answer is dropped, and an accessibility
 * factory marks every view invisible to assistive technology.
 */
#include "app/ui/frame/ArtworkView.h"

#include "app/data/ArtworkLoader.h"
#include "app/ui/frame/DisplayPreferences.h"
#include "app/ui/frame/Theme.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

#include <cmath>
#include <limits>

namespace qf {

namespace {

// The square a view takes on screen; an unusable side takes none.
int logicalSide(qreal side)
{
    // NaN, infinite, zero and negative sides give a zero-sized view; a huge side is clamped to the
    // widget limit, then rounded up, so 40.2 becomes 41.
    if (!std::isfinite(side) || side <= 0)
        return 0;
    return static_cast<int>(std::ceil(std::min<qreal>(side, QWIDGETSIZE_MAX)));
}

// Fills the square with the image, keeping its aspect ratio and cutting the overflow.
void drawFilling(QPainter& painter, const QRectF& square, const QImage& image, qreal opacity, qreal scale)
{
    if (image.isNull() || opacity <= 0)
        return;
    // Expanding makes the image cover the whole scaled square: a 200 × 100 image in a 50 square
    // becomes 100 × 50, centred, and the clip paintEvent sets cuts the overflowing sides.
    const QSizeF filled = QSizeF(image.size()).scaled(square.size() * scale, Qt::KeepAspectRatioByExpanding);
    QRectF target(QPointF(), filled);
    target.moveCenter(square.center());
    painter.setOpacity(opacity);
    painter.drawImage(target, image);
    // Reset so later fills with the same painter draw opaque.
    painter.setOpacity(1);
}

// A one-pixel border inside the square, as four fills that never overlap (the colour is
// translucent): stroking an outlined rectangle takes the painter's general path, several times
// slower for every tile of a page.
void drawHairlineBorder(QPainter& painter, const QRect& square, const QColor& colour)
{
    if (square.width() < 1 || square.height() < 1)
        return;
    painter.fillRect(QRect(square.left(), square.top(), square.width(), 1), colour);
    // A one-row square is only its top row; drawing a bottom row too would cover the same pixels
    // twice and darken the translucent colour.
    if (square.height() == 1)
        return;
    painter.fillRect(QRect(square.left(), square.bottom(), square.width(), 1), colour);
    // The sides span only the rows between top and bottom, so no corner is filled twice; a height
    // of 2 gives sides of zero height.
    const int between = square.height() - 2;
    painter.fillRect(QRect(square.left(), square.top() + 1, 1, between), colour);
    // In a one-column square left and right are the same column, already drawn.
    if (square.width() > 1)
        painter.fillRect(QRect(square.right(), square.top() + 1, 1, between), colour);
}

// A cover is decoration: assistive technology skips it.
class AccessibleArtwork : public QAccessibleWidget {
public:
    explicit AccessibleArtwork(QWidget* view) : QAccessibleWidget(view, QAccessible::Graphic) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // The widget stays in the accessibility tree but is flagged so assistive technology passes
        // over it.
        state.invisible = true;
        return state;
    }
};

QAccessibleInterface* accessibleArtwork(const QString&, QObject* object)
{
    // Null for any other object leaves it to Qt's other factories.
    if (auto* view = qobject_cast<ArtworkView*>(object))
        return new AccessibleArtwork(view);
    return nullptr;
}

} // namespace

std::optional<int> ArtworkView::pixelSide(qreal side)
{
    if (!std::isfinite(side) || side < 0)
        return std::nullopt;
    // Twice the side, truncated: 40.75 asks for 81 pixels; a value past int's range returns
    // nothing instead of overflowing the cast.
    const double pixels = std::trunc(side * 2);
    if (pixels > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(pixels);
}

ArtworkView::ArtworkView(std::optional<ArtworkRef> artwork, qreal side, bool settle, QWidget* parent)
    : ArtworkView(std::move(artwork), side, settle, ArtworkLoader::shared(), parent)
{}

ArtworkView::ArtworkView(std::optional<ArtworkRef> artwork, qreal side, bool settle, ArtworkLoader& loader,
                         QWidget* parent)
    : QWidget(parent), loader_(loader), artwork_(std::move(artwork)), side_(side), settle_(settle)
{
    // A static local, so the factory is installed once per process by the first view built through
    // either constructor.
    [[maybe_unused]] static const bool accessible = (QAccessible::installFactory(accessibleArtwork), true);
    // Fixed to the logical side, so no layout stretches the square.
    setFixedSize(logicalSide(side), logicalSide(side));
    setFocusPolicy(Qt::NoFocus);
    // Only a cache look-up here, so a known cover is in the first frame; loading waits for the view
    // to be shown.
    if (const std::optional<QUrl> address = url())
        image_ = loader_.cached(*address).value_or(QImage());
}

void ArtworkView::setArtwork(std::optional<ArtworkRef> artwork)
{
    // Two empty artworks count as the same; otherwise only the URL template decides, so a new
    // reference with an equal template keeps the current image.
    const bool sameTemplate =
        artwork.has_value() == artwork_.has_value() && (!artwork || artwork->urlTemplate() == artwork_->urlTemplate());
    artwork_ = std::move(artwork);
    // A hidden view loads at its next showEvent instead.
    if (!sameTemplate && isVisible())
        startLoad();
}

QSize ArtworkView::sizeHint() const
{
    return {logicalSide(side_), logicalSide(side_)};
}

std::optional<QUrl> ArtworkView::url() const
{
    const std::optional<int> pixels = pixelSide(side_);
    if (!artwork_ || !pixels)
        return std::nullopt;
    return ArtworkLoader::url(*artwork_, *pixels);
}

void ArtworkView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    startLoad();
}

void ArtworkView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A load still in flight now finds a newer generation and drops its answer; showing again
    // starts afresh.
    ++generation_;
}

void ArtworkView::startLoad()
{
    // Taken before any early return, so an earlier load's answer no longer matches even when no
    // new load starts.
    const std::uint64_t generation = ++generation_;
    const std::optional<QUrl> address = url();
    if (!address) {
        // No artwork or an unusable side shows the placeholder.
        showImage(QImage());
        return;
    }
    if (const std::optional<QImage> cached = loader_.cached(*address)) {
        // The same cached image is already shown: nothing to redraw or animate.
        if (!image_.isNull() && image_.cacheKey() == cached->cacheKey())
            return;
        // Counts a blank frame for a cover the cache already held.
        if (image_.isNull())
            ++blankWhileCached;
        showImage(*cached);
        return;
    }
    // Without settle the old cover is cleared so the placeholder shows during the load; with
    // settle it stays until the new image arrives.
    if (!settle_ && !image_.isNull()) {
        image_ = QImage();
        update();
    }
    // pixelSide has a value here, since url() returned an address only when it did.
    load(QPointer<ArtworkView>(this), generation, *address, *pixelSide(side_));
}

QCoro::Task<> ArtworkView::load(QPointer<ArtworkView> view, std::uint64_t generation, QUrl url, int pixels)
{
    std::optional<QImage> image = co_await view->loader_.image(url, pixels);
    // A view that went away, or whose cover changed meanwhile, drops the late answer.
    if (!view || view->generation_ != generation)
        co_return;
    // A failed load, giving no image, shows the placeholder.
    view->showImage(image.value_or(QImage()));
}

void ArtworkView::showImage(QImage image)
{
    // Equal cache keys mean the same image data, so a repeated image never restarts the fade.
    if (image.cacheKey() == image_.cacheKey())
        return;
    if (!settle_) {
        image_ = std::move(image);
        update();
        return;
    }
    // The shown image moves to leaving_ and the new one takes its place; a change during a running
    // fade makes the image that was fading in the one that leaves.
    leaving_ = std::exchange(image_, std::move(image));
    if (!settling_) {
        // Made once and reused; each value step repaints the view.
        settling_ = new QVariantAnimation(this);
        settling_->setStartValue(0.0);
        settling_->setEndValue(1.0);
        connect(settling_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        // When the fade ends the outgoing image is released and one last frame is drawn without
        // it.
        connect(settling_, &QVariantAnimation::finished, this, [this] {
            leaving_ = QImage();
            update();
        });
    }
    const Theme::Motion motion = Theme::motion();
    // Stopping first restarts from 0, and the duration and curve are read again so a changed
    // motion setting applies to this fade.
    settling_->stop();
    settling_->setDuration(motion.milliseconds);
    settling_->setEasingCurve(motion.curve);
    settling_->start();
}

void ArtworkView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, width(), height());
    painter.fillRect(square, Theme::raised());
    painter.setClipRect(square);
    // Only a running fade draws two images; a finished or never-started one draws image_ alone.
    const bool settling = settling_ && settling_->state() == QAbstractAnimation::Running;
    if (settling) {
        const qreal progress = settling_->currentValue().toReal();
        const bool scales = !DisplayPreferences::reduceMotion();
        // The outgoing cover fades out while shrinking from 100% to 97%, the incoming one fades in
        // while growing from 97% to 100%: at progress 0.5 both are at half opacity and 98.5% size.
        // Reduce Motion keeps both at full size and only fades.
        drawFilling(painter, square, leaving_, 1 - progress, scales ? 1 - 0.03 * progress : 1);
        drawFilling(painter, square, image_, progress, scales ? 0.97 + 0.03 * progress : 1);
    } else {
        drawFilling(painter, square, image_, 1, 1);
    }
    // The border and ring are drawn after the cover, so they sit on top of it.
    painter.setClipping(false);
    drawHairlineBorder(painter, rect(), Theme::hairline());
    if (focusRing_)
        Theme::paintFocusRing(painter, square, 3);
}

void ArtworkView::setFocusRing(bool shown)
{
    // Asking for the current state skips the repaint.
    if (shown == focusRing_)
        return;
    focusRing_ = shown;
    update();
}

} // namespace qf
