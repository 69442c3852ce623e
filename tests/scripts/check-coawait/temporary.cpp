/*
 * Cases the co_await check must flag: awaits whose arguments are temporaries built in the same
 * expression.
 */
#include "Coroutine.h"

Task awaitsWithTemporaries()
{
    const int first = co_await readyFor(std::string("now"));           // flagged
    const int second = co_await readyAfter([first] { return first; }); // flagged
    co_return first + second;
}
