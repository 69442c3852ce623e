/*
 * Works out how long the process has run by reading its own /proc stat line, taking the start time
 * in clock ticks from field 22 and subtracting it, in seconds, from the boot-time clock. The
 * parser takes the line as text, so it can be checked without /proc.
 */
#include "platform/process/ProcessStart.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace qf {

double ProcessStart::startSecondsFromStatLine(const char* statLine, long ticksPerSecond)
{
    // The command name (field 2) is in parentheses and may itself hold spaces and parentheses,
    // so fields are counted from the last closing parenthesis. Field 22 is the start time.
    const char* afterName = std::strrchr(statLine, ')');
    if (afterName == nullptr || ticksPerSecond <= 0) {
        return -1;
    }
    const char* cursor = afterName + 1;
    // Each pass skips the spaces before a field; fields 3 to 21 are then stepped over up to the
    // next space, so field 3 is the state letter just after the name.
    for (int field = 3; field <= 22; ++field) {
        while (*cursor == ' ') {
            ++cursor;
        }
        // Text that ends before field 22, as in "1 (x) S 1 2", makes the line malformed.
        if (*cursor == '\0') {
            return -1;
        }
        if (field == 22) {
            char* end = nullptr;
            const unsigned long long ticks = std::strtoull(cursor, &end, 10);
            // A field with no leading digit, such as "x", leaves end at cursor and is refused.
            if (end == cursor) {
                return -1;
            }
            return static_cast<double>(ticks) / static_cast<double>(ticksPerSecond);
        }
        while (*cursor != ' ' && *cursor != '\0') {
            ++cursor;
        }
    }
    return -1;
}

double ProcessStart::secondsSince()
{
    std::FILE* file = std::fopen("/proc/self/stat", "r");
    if (file == nullptr) {
        return -1;
    }
    char line[4096] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read) {
        return -1;
    }
    // The kernel's start time counts from boot, as CLOCK_BOOTTIME does, so the difference is the
    // running time.
    const double start = startSecondsFromStatLine(line, sysconf(_SC_CLK_TCK));
    timespec now{};
    if (start < 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
        return -1;
    }
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 - start;
}

} // namespace qf
