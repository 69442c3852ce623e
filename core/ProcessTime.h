#pragma once

#include <chrono>

namespace qf {

// The processor time this process has used, user and system, all its threads together (a
// software renderer's workers included).
struct ProcessTime {
    static std::chrono::nanoseconds used();
};

} // namespace qf
