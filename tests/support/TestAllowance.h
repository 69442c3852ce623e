#pragma once

#include <QtGlobal>

#include <chrono>

namespace qf::test {

// How long ctest lets the running suite take (QF_TEST_SECONDS, set from the suite's timeout), or a
// quarter of an hour when the binary is run by hand. A wait for an event the test judges gives up
// no sooner than this, so a slow run fails only by ctest's timeout, which each suite sets for the
// plain and the sanitized build, while a hung process still ends with the test.
inline std::chrono::seconds testAllowance()
{
    bool given = false;
    const int seconds = qEnvironmentVariableIntValue("QF_TEST_SECONDS", &given);
    return std::chrono::seconds(given && seconds > 0 ? seconds : 900);
}

} // namespace qf::test
