#include "app/ui/nowplaying/CubicBezier.h"

#include <algorithm>

namespace qf {
namespace {

double coordinate(double first, double second, double t)
{
    const double rest = 1 - t;
    return 3 * rest * rest * t * first + 3 * rest * t * t * second + t * t * t;
}

} // namespace

double CubicBezier::operator()(double elapsed) const
{
    const double x = std::clamp(elapsed, 0.0, 1.0);
    if (x == 0 || x == 1)
        return x;
    // The horizontal coordinate rises monotonically for control points inside the unit square,
    // so halving the parameter interval always converges.
    double low = 0;
    double high = 1;
    while (high - low > 1e-9) {
        const double middle = (low + high) / 2;
        if (coordinate(x1, x2, middle) < x)
            low = middle;
        else
            high = middle;
    }
    return coordinate(y1, y2, (low + high) / 2);
}

} // namespace qf
