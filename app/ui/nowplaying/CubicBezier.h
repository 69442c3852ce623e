#pragma once

namespace qf {

// A timing curve from (0, 0) to (1, 1) with two control points, as animations use it: the curve's
// height at the point whose horizontal coordinate is the elapsed fraction of the time.
struct CubicBezier {
    double x1;
    double y1;
    double x2;
    double y2;

    // The eased progress for an elapsed fraction (clamped to 0 … 1); the horizontal coordinate is
    // solved to within 1e-9, so the ends are exact.
    double operator()(double elapsed) const;
};

} // namespace qf
