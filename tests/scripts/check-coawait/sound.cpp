#include "Coroutine.h"

// Each co_await alone: in a named local's declaration, as a statement, on the right of an
// assignment; what it is given is named first.
Task awaitsOnlyAlone()
{
    const std::string when = "now";
    int value = co_await readyFor(when);
    co_await ready();
    const std::function<int()> later = [value] { return use(value); };
    value = co_await readyAfter(later);
    co_return value;
}
