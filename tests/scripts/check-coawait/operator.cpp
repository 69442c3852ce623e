/*
 * A case the co_await check must flag: an await inside a conditional operator branch.
 */
#include "Coroutine.h"

Task awaitsInAConditionalOperator(bool wanted)
{
    const int value = wanted ? co_await ready() : 0; // flagged
    co_return value;
}
