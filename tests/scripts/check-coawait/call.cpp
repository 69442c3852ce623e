/*
 * A case the co_await check must flag: an await passed straight into a call's argument.
 */
#include "Coroutine.h"

Task awaitsInACallsArguments()
{
    const int value = use(co_await ready()); // flagged
    co_return value;
}
