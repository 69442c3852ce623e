#pragma once

#include <optional>
#include <vector>

namespace qf {

// How every benchmark reports durations: milliseconds to a tenth, halves away from zero, and the
// median, P95, P99 and max of a set of unrounded samples.
struct BenchStatistics {
    struct Summary {
        double median = 0;
        double p95 = 0;
        double p99 = 0;
        double max = 0;
        bool operator==(const Summary&) const = default;
    };

    // A duration already in milliseconds, to one decimal.
    static double rounded(double milliseconds);
    // The time from uptime t0 to uptime t1 (seconds) in milliseconds, to one decimal.
    static double milliseconds(double t0, double t1);
    // The statistics of samples in milliseconds, each rounded; nothing without samples. The median
    // is the upper middle sample, P95 and P99 the samples at (n - 1) x 0.95 and 0.99 truncated.
    static std::optional<Summary> summary(std::vector<double> samples);
};

} // namespace qf
