/*
 * Simulates the dust motes as a vector of plain records moved on by advance, which returns the
 * rectangles the move changed so that only those need repainting. Each mote keeps two positions:
 * the true one, which moves on every call, and the drawn one, which catches up only once
 * movedAPixel says the gap is a whole device pixel, and all areas are worked out from the drawn
 * one. New motes arrive at a steady average rate through a fractional debt, at random places from
 * a generator with a fixed seed, so every run gives the same sequence.
 */
#include "app/ui/ambient/AmbientMotes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qf {

namespace {

constexpr double motesPerSecond = 3;
constexpr double moteLifetime = 14;
constexpr double moteAlpha = 0.6;
constexpr double moteFadePerSecond = 0.06;

} // namespace

QRectF AmbientMotes::moteBox(QPointF centre, qreal side)
{
    QRectF box(0, 0, side, side);
    box.moveCenter(centre);
    return box;
}

bool AmbientMotes::movedAPixel(QPointF drawn, QPointF now, qreal devicePixelRatio)
{
    // The move is measured in device pixels: at a ratio of 2, half a logical pixel already counts.
    // The larger of the two axes decides.
    const QPointF moved = (now - drawn) * devicePixelRatio;
    return std::max(std::abs(moved.x()), std::abs(moved.y())) >= 1;
}

QRect AmbientMotes::moteArea(QPointF centre, qreal side)
{
    // The aligned rectangle takes in every partly covered pixel, and one more pixel on each side
    // is added as a margin.
    return moteBox(centre, side).toAlignedRect().adjusted(-1, -1, 1, 1);
}

QRect AmbientMotes::areaOf(const Mote& mote)
{
    return moteArea(mote.drawnPosition, mote.side);
}

std::vector<QRect> AmbientMotes::advance(double seconds, QSizeF size, qreal devicePixelRatio)
{
    // One rectangle for each mote that moved, where it was and is: it moves by about a pixel, so
    // this is barely larger than the two and cuts the region into far fewer pieces.
    std::vector<QRect> changed;
    for (Mote& mote : motes_) {
        mote.position += mote.velocity * seconds;
        mote.age += seconds;
        mote.alpha -= moteFadePerSecond * seconds;
        // Alpha starts at 0.6 and falls by 0.06 a second, so it reaches zero at 10 s, before the
        // 14 s lifetime.
        const bool gone = mote.age >= moteLifetime || mote.alpha <= 0;
        if (!gone && !movedAPixel(mote.drawnPosition, mote.position, devicePixelRatio))
            continue;
        // Taken before the drawn position is updated, so it is the area the mote last covered.
        const QRect before = areaOf(mote);
        mote.drawnPosition = mote.position;
        mote.drawnAlpha = mote.alpha;
        // A mote that is gone only needs its old place cleared.
        changed.push_back(gone ? before : before.united(areaOf(mote)));
    }
    // Removed only after the loop, so the references the loop holds stay valid; the test matches
    // `gone` above.
    std::erase_if(motes_, [](const Mote& mote) { return mote.age >= moteLifetime || mote.alpha <= 0; });
    // At 0.2 s a frame the debt grows by 0.6, giving three births over five frames.
    birthDebt_ += motesPerSecond * seconds;
    std::uniform_real_distribution<double> unit(0, 1);
    while (birthDebt_ >= 1) {
        birthDebt_ -= 1;
        const double angle = unit(random_) * 2 * std::numbers::pi;
        // Speed lies between 2 and 10 pixels a second; scale lies between 0.1 and 0.9, so sides
        // run from 0.8 to 7.2 pixels.
        const double speed = 6 + (unit(random_) * 2 - 1) * 4;
        const double scale = 0.5 + (unit(random_) * 2 - 1) * 0.4;
        const QPointF position(unit(random_) * size.width(), unit(random_) * size.height());
        // A newborn mote counts as drawn where it starts, at full alpha, so its whole area is
        // reported at once.
        motes_.push_back({position, QPointF(std::cos(angle), std::sin(angle)) * speed, 8 * scale, moteAlpha, 0,
                          position, moteAlpha});
        changed.push_back(areaOf(motes_.back()));
    }
    return changed;
}

} // namespace qf
