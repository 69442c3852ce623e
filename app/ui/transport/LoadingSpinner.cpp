/*
 * Draws an eight-spoke ring whose brightest spoke advances once per timer tick. The timer runs
 * only from show to hide, and it does not start when reduced motion is preferred, so the ring then
 * stays still.
 */
#include "app/ui/transport/LoadingSpinner.h"

#include "app/ui/frame/DisplayPreferences.h"
#include "app/ui/frame/Theme.h"

#include <QPainter>

namespace qf {

namespace {

constexpr int spokes = 8;

} // namespace

LoadingSpinner::LoadingSpinner(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // 1000 / 8 gives 125 ms per step, so the brightest spoke goes once round the ring each second.
    timer_.setInterval(1000 / spokes);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % spokes;
        update();
    });
}

QSize LoadingSpinner::sizeHint() const
{
    return {16, 16};
}

void LoadingSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    painter.translate(QRectF(rect()).center());
    for (int i = 0; i < spokes; ++i) {
        // The newest spoke is brightest; the rest fade behind it.
        QColor colour = Theme::text();
        // With step_ 0, spoke 0 gets alpha 0.2 and spoke 7 gets 0.9; each step moves the brightest
        // spoke on by one.
        colour.setAlphaF(0.2 + 0.7 * ((i - step_ + spokes) % spokes) / (spokes - 1.0));
        painter.setPen(QPen(colour, side / 8, Qt::SolidLine, Qt::RoundCap));
        // Each spoke runs from 22% to 42% of the smaller side out from the centre; the painter
        // then turns 45° for the next spoke.
        painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.42));
        painter.rotate(360.0 / spokes);
    }
}

void LoadingSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!DisplayPreferences::reduceMotion()) {
        timer_.start();
    }
}

void LoadingSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    timer_.stop();
}

} // namespace qf
