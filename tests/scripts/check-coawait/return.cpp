/*
 * A case the co_await check must flag: an await as a co_return operand.
 */
#include "Coroutine.h"

Task awaitsInACoReturn()
{
    co_return co_await ready(); // flagged
}
