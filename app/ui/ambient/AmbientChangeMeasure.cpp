/*
 * Gives an upper bound, in 8-bit colour steps, on how far any pixel of an area can change when the
 * ambient scene moves between two poses. The constructor works out once what depends only on the
 * view size and glow colour: the layout, the three colour sets and each layer's slope. operator()
 * then adds three bounds: the light's drift, the glow's opacity change over the light beneath it,
 * and the ray's sweep. The static visibleChange overloads build a measure for a single call.
 */
#include "app/ui/ambient/AmbientChangeMeasure.h"

#include "app/ui/frame/Theme.h"

#include <algorithm>
#include <cmath>

namespace qf {

namespace {

// How far `point` lies from the farthest point of `area`.
double farthestFrom(const QRectF& area, QPointF point)
{
    // The farthest point of a rectangle is a corner, so each axis takes the larger edge distance;
    // for example, edges 0 and 100 with x at 30 give 70.
    return std::hypot(std::max(point.x() - area.left(), area.right() - point.x()),
                      std::max(point.y() - area.top(), area.bottom() - point.y()));
}

// How far `point` lies from the nearest point of `area`; 0 inside it.
double distanceTo(const QRectF& area, QPointF point)
{
    // On each axis, the three-way max is the gap past whichever edge the point is beyond, or 0
    // between them; for example, edges 10 and 50 with x at 60 give 10.
    const double dx = std::max({area.left() - point.x(), 0.0, point.x() - area.right()});
    const double dy = std::max({area.top() - point.y(), 0.0, point.y() - area.bottom()});
    return std::hypot(dx, dy);
}

} // namespace

// Members initialise in declaration order, so places_ and channels_ exist before the slopes read
// them. Each slope is the steepest drop per pixel: 0.9 of the light's rise over its radius, and
// 0.05 of 255 over half the ray's width.
AmbientChangeMeasure::AmbientChangeMeasure(QSizeF size, const QColor& glow)
    : places_(AmbientScene::layout(size)), channels_(channelsOf(glow)), lightRadius_(places_.light.width() / 2),
      lightSlope_(0.9 * lightRise(channels_) / lightRadius_), raySlope_(0.05 * 255 / (places_.ray.width() / 2))
{}

double AmbientChangeMeasure::operator()(const AmbientScene::Pose& from, const AmbientScene::Pose& to,
                                        const QRectF& area) const
{
    // Each layer is a linear fall-off, so a pixel changes by at most the move times the steepest
    // slope, and not at all beyond a layer's reach.
    const QPointF moved = to.drift - from.drift;
    const double lightMove = std::hypot(moved.x(), moved.y());
    const QPointF lightCentre = places_.light.center() + to.drift;
    const double lightGap = distanceTo(area, lightCentre);
    // The light only reaches the area if, at either pose, it lies within its radius; the earlier
    // centre was at most lightMove nearer.
    const double light = lightGap > lightRadius_ + lightMove ? 0 : lightMove * lightSlope_;
    // The glow lies over the light, as strong over the area as it is at either pose.
    const auto lightStrength = [&](double distance) { return 0.9 * std::max(0.0, 1 - distance / lightRadius_); };
    // The nearest and farthest points, each shifted by the move, bracket the light's strength
    // under the glow at either pose.
    const double strongest = lightStrength(std::max(0.0, lightGap - lightMove));
    const double weakest = lightStrength(farthestFrom(area, lightCentre) + lightMove);
    const double glowReach = std::max(0.0, 1 - distanceTo(area, places_.glow.center()) / (places_.glow.width() / 2));
    const double glowStep =
        std::abs(to.glowOpacity - from.glowOpacity) * 0.8 * glowReach * glowContrast(channels_, weakest, strongest);
    // A turn of the sweep difference moves a point at distance r by at most r times that angle.
    const double ray = std::abs(to.sweep - from.sweep) * farthestFrom(area, places_.rayCentre) * raySlope_;
    return light + glowStep + ray;
}

double AmbientChangeMeasure::visibleChange(const AmbientScene::Pose& from, const AmbientScene::Pose& to, QSizeF size,
                                           const QColor& glow)
{
    return visibleChange(from, to, size, glow, QRectF(QPointF(), size));
}

double AmbientChangeMeasure::visibleChange(const AmbientScene::Pose& from, const AmbientScene::Pose& to, QSizeF size,
                                           const QColor& glow, const QRectF& area)
{
    return AmbientChangeMeasure(size, glow)(from, to, area);
}

AmbientChangeMeasure::Channels AmbientChangeMeasure::channelsOf(const QColor& glow)
{
    const QColor canvas = Theme::canvas();
    const QColor light = Theme::accentDeep();
    return {{glow.red(), glow.green(), glow.blue()},
            {canvas.red(), canvas.green(), canvas.blue()},
            {light.red(), light.green(), light.blue()}};
}

int AmbientChangeMeasure::lightRise(const Channels& channels)
{
    int rise = 0;
    for (int c = 0; c < 3; ++c)
        rise = std::max(rise, std::abs(channels.light[c] - channels.canvas[c]));
    return rise;
}

double AmbientChangeMeasure::glowContrast(const Channels& channels, double weakest, double strongest)
{
    double widest = 0;
    for (int c = 0; c < 3; ++c) {
        const double rise = channels.light[c] - channels.canvas[c];
        // The gap is linear in strength, so its largest absolute value over the range falls at one
        // of the two ends.
        for (const double strength : {weakest, strongest})
            widest = std::max(widest, std::abs(channels.glow[c] - (channels.canvas[c] + strength * rise)));
    }
    return widest;
}

} // namespace qf
