/*
 * Works out where the ambient background's slow layers sit for a view size and where their
 * animations have taken them after some seconds. Each animation is a triangle wave over its own
 * period, so the drift, the glow's breathing and the ray's sweep repeat out of step with one
 * another. Without a time, poseAt gives the resting pose, and samePose compares poses field by
 * field.
 */
#include "app/ui/ambient/AmbientScene.h"

#include <algorithm>
#include <cmath>

namespace qf {

namespace {

constexpr double driftSeconds = 24;
constexpr QPointF driftBy{60, 40};
constexpr double breatheSeconds = 11;
constexpr double sweepSeconds = 30;
constexpr double sweepRadians = 0.12;
constexpr double glowOpacity = 0.35;

// 0 → 1 → 0 over two durations, as an animation that reverses on every second pass.
double backAndForth(double time, double duration)
{
    const double phase = std::fmod(time, 2 * duration) / duration;
    // For example, time 30 with duration 24: fmod(30, 48) is 30, and 30 / 24 is 1.25, which gives
    // 2 - 1.25 = 0.75 on the way back.
    return phase <= 1 ? phase : 2 - phase;
}

double easeInOut(double t)
{
    return t * t * (3 - 2 * t);
}

} // namespace

AmbientScene::Pose AmbientScene::poseAt(std::optional<double> seconds)
{
    if (!seconds)
        return {QPointF(), glowOpacity, 0};
    return {driftBy * easeInOut(backAndForth(*seconds, driftSeconds)),
            0.25 + 0.2 * backAndForth(*seconds, breatheSeconds), sweepRadians * backAndForth(*seconds, sweepSeconds)};
}

bool AmbientScene::samePose(const Pose& a, const Pose& b)
{
    return a.drift.x() == b.drift.x() && a.drift.y() == b.drift.y() && a.glowOpacity == b.glowOpacity &&
           a.sweep == b.sweep;
}

AmbientScene::Layout AmbientScene::layout(QSizeF size)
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

} // namespace qf
