/*
 * Rounds durations to tenths of a millisecond and summarises sorted sample sets.
 */
#include "app/diagnostics/BenchStatistics.h"

#include <algorithm>
#include <cmath>

namespace qf {

double BenchStatistics::rounded(double milliseconds)
{
    // Rounding scales by 10, so 12.345 ms becomes 123.45, rounds to 123, and comes back as 12.3
    // ms.
    return std::round(milliseconds * 10) / 10;
}

double BenchStatistics::milliseconds(double t0, double t1)
{
    // Seconds times 10000 gives tenths of a millisecond: 0.01234 s becomes 123.4, rounds to 123,
    // and comes back as 12.3 ms.
    return std::round((t1 - t0) * 10000) / 10;
}

std::optional<BenchStatistics::Summary> BenchStatistics::summary(std::vector<double> samples)
{
    if (samples.empty()) {
        return std::nullopt;
    }
    std::sort(samples.begin(), samples.end());
    const std::size_t last = samples.size() - 1;
    const auto at = [&](double fraction) {
        // With 10 samples, last is 9, so P95 takes index 8 (8.55 truncated) and P99 takes index 8
        // (8.91 truncated).
        return rounded(samples[static_cast<std::size_t>(static_cast<double>(last) * fraction)]);
    };
    return Summary{rounded(samples[samples.size() / 2]), at(0.95), at(0.99), rounded(samples[last])};
}

} // namespace qf
