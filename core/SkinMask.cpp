// The window shape's scanline fill.
#include "core/Skin.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qf {

// Samples each pixel row along its centre line y + 0.5. The sorted edge crossings of each polygon
// are paired by the even-odd rule into half-open column spans. The spans of all polygons are then
// merged into sorted, disjoint runs, giving one run list per row, empty where nothing is covered.
Skin::Mask::Mask(int width, int height, const std::vector<Polygon>& polygons) : width(width), height(height)
{
    const double columns = std::max(width, 0);
    std::vector<double> crossings;
    std::vector<Range> spans;
    for (int y = 0; y < height; ++y) {
        const double line = y + 0.5;
        spans.clear();
        for (const auto& polygon : polygons) {
            if (polygon.size() < 3) {
                continue;
            }
            crossings.clear();
            for (std::size_t k = 0; k < polygon.size(); ++k) {
                const auto& from = polygon[k];
                const auto& to = polygon[(k + 1) % polygon.size()];
                if (from.y == to.y) {
                    continue;
                }
                const double y0 = from.y;
                const double y1 = to.y;
                // The half-open test counts a vertex shared by two edges once; horizontal edges
                // were already skipped above.
                if (std::min(y0, y1) <= line && line < std::max(y0, y1)) {
                    const double x0 = from.x;
                    const double x1 = to.x;
                    crossings.push_back((line - y0) * (x1 - x0) / (y1 - y0) + x0);
                }
            }
            std::ranges::sort(crossings);
            // Column c is inside when its centre c + 0.5 lies at or past the left crossing and
            // before the right one, so crossings 2.0 and 5.0 give the span [2, 5); an odd crossing
            // left over is dropped.
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
                // Clamped in floating point before conversion, as crossings may lie far outside the row.
                const double first = std::max(0.0, std::ceil(crossings[i] - 0.5));
                const double last = std::min(columns, std::max(0.0, std::ceil(crossings[i + 1] - 0.5)));
                if (first < last) {
                    spans.push_back({static_cast<int>(first), static_cast<int>(last)});
                }
            }
        }
        // The union of the spans of all polygons, as runs of touching or overlapping spans.
        std::ranges::sort(spans, {}, &Range::start);
        std::vector<Range> runs;
        for (const Range& span : spans) {
            // Touching spans merge too, so [2, 5) and [5, 8) become [2, 8).
            if (!runs.empty() && span.start <= runs.back().end) {
                runs.back().end = std::max(runs.back().end, span.end);
            } else {
                runs.push_back(span);
            }
        }
        rows.push_back(std::move(runs));
    }
}

bool Skin::Mask::contains(int x, int y) const
{
    // Rows outside the mask contain nothing; x is tested against each half-open run.
    if (y < 0 || static_cast<std::size_t>(y) >= rows.size()) {
        return false;
    }
    return std::ranges::any_of(rows[static_cast<std::size_t>(y)],
                               [x](const Range& range) { return x >= range.start && x < range.end; });
}

} // namespace qf
