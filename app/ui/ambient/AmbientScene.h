#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace qf {

// Where the ambient background's slow layers sit and where their animations have taken them: the
// deep blue light drifting in from the top left, the glow breathing in the middle and the faint
// swaying ray.
struct AmbientScene {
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
    static bool samePose(const Pose& a, const Pose& b);
};

} // namespace qf
