/*
 * Draws a waveform symbol and, while the step timer runs, brightens one of its slices in turn at
 * each tick. The timer runs only while playing, visible and with motion not reduced. setPlaying
 * and showEvent re-check these through updateAnimation, and hideEvent stops the timer.
 */
#include "app/ui/players/PlayingMark.h"

#include "app/ui/frame/DisplayPreferences.h"
#include "app/ui/frame/IconPainter.h"
#include "app/ui/frame/Theme.h"

#include <QPainter>

namespace qf {
namespace {

constexpr int stepCount = 4;
constexpr int stepMilliseconds = 220;

} // namespace

PlayingMark::PlayingMark(QWidget* parent) : QWidget(parent)
{
    // Presses on the mark reach the widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    steps_.setInterval(stepMilliseconds);
    connect(&steps_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % stepCount;
        update();
    });
}

void PlayingMark::setPlaying(bool playing)
{
    if (playing == playing_) {
        return;
    }
    playing_ = playing;
    updateAnimation();
    update();
}

void PlayingMark::updateAnimation()
{
    if (playing_ && isVisible() && !DisplayPreferences::reduceMotion()) {
        if (!steps_.isActive()) {
            steps_.start();
        }
    } else {
        steps_.stop();
        // Resetting the step makes the next start begin from the leftmost slice.
        step_ = 0;
    }
}

void PlayingMark::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateAnimation();
}

void PlayingMark::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The step is kept here, so showing again resumes from the slice where it stopped.
    steps_.stop();
}

void PlayingMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF box(0, 0, side, side);
    box.moveCenter(QRectF(rect()).center());
    const QColor colour = playing_ ? Theme::accent() : Theme::muted();
    if (!steps_.isActive()) {
        IconPainter::paint(painter, box, QStringLiteral("waveform"), colour);
        return;
    }
    // The whole mark dimmed, and one stretch of it, moving left to right, at full strength.
    QColor dim = colour;
    dim.setAlphaF(0.4);
    IconPainter::paint(painter, box, QStringLiteral("waveform"), dim);
    const qreal stretch = box.width() / stepCount;
    // Example: a box of 11 gives slices of 2.75, so step 2 clips to 5.5 through 8.25 from the
    // box's left edge.
    painter.setClipRect(QRectF(box.left() + step_ * stretch, box.top(), stretch, box.height()));
    IconPainter::paint(painter, box, QStringLiteral("waveform"), colour);
}

} // namespace qf
