/*
 * A case the co_await check must flag: an await inside an if condition.
 */
#include "Coroutine.h"

Task awaitsInAnIfsCondition()
{
    if (co_await ready()) { // flagged
        co_return 1;
    }
    co_return 0;
}
