#pragma once

#include <random>

namespace qf {

// The generator behind fresh queue-entry ids and shuffles. The store seeds one from the system's
// entropy; tests fix the seed so queues come out the same on every run.
using RandomEngine = std::mt19937_64;

} // namespace qf
