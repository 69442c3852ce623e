#pragma once

#include "app/ui/ambient/AmbientScene.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>

namespace qf {

// How much a move between two poses changes the pixels of an area of a view of one size with one
// glow colour (an upper estimate, in 8-bit colour steps), with what depends only on the view
// worked out once: a frame measures every tile of the view.
class AmbientChangeMeasure {
public:
    AmbientChangeMeasure(QSizeF size, const QColor& glow);

    double operator()(const AmbientScene::Pose& from, const AmbientScene::Pose& to, const QRectF& area) const;

    // The largest change, in 8-bit colour steps, that moving from one pose to another makes to any
    // pixel of a view of `size` with this glow colour (an upper estimate), in all of it or in `area`.
    static double visibleChange(const AmbientScene::Pose& from, const AmbientScene::Pose& to, QSizeF size,
                                const QColor& glow);
    static double visibleChange(const AmbientScene::Pose& from, const AmbientScene::Pose& to, QSizeF size,
                                const QColor& glow, const QRectF& area);

private:
    // The light's colour channels with the canvas's beneath, in 8-bit steps.
    struct Channels {
        int glow[3];
        int canvas[3];
        int light[3];
    };
    static Channels channelsOf(const QColor& glow);
    // The light's steepest channel over the canvas, in 8-bit steps.
    static int lightRise(const Channels& channels);
    // How far the glow's colour lies from what it is laid over, the canvas under the light at any
    // strength from `weakest` to `strongest`, in 8-bit steps: a change of the glow's opacity moves a
    // pixel by that share of it.
    static double glowContrast(const Channels& channels, double weakest, double strongest);

    AmbientScene::Layout places_;
    Channels channels_;
    double lightRadius_;
    double lightSlope_;
    double raySlope_;
};

} // namespace qf
