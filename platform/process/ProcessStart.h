#pragma once

namespace qf {

// How long the process has been running, measured from the kernel's record of its start
// (not from when main ran), so start-up work before main is counted too.
struct ProcessStart {
    // Seconds since the process started, or -1 when the kernel's record cannot be read.
    static double secondsSince();

    // The start time in seconds of the boot-time clock, parsed from a /proc/<pid>/stat line.
    // Answers nothing (a negative value) for a malformed line.
    static double startSecondsFromStatLine(const char* statLine, long ticksPerSecond);
};

} // namespace qf
