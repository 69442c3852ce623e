#pragma once

// The service's tests run its tasks with await().
#include "tests/support/Await.h"

namespace qf::test {

// The tokens the loopback servers of these tests accept.
void useTestTokens();

} // namespace qf::test
