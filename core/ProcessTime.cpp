/*
 * Reads the process CPU-time clock and joins its seconds and nanoseconds into one duration.
 */
#include "core/ProcessTime.h"

#include <ctime>

namespace qf {

std::chrono::nanoseconds ProcessTime::used()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace qf
