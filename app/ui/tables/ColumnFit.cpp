/*
 * Shares the gap between the available width and the summed widths evenly, round by round, with
 * each column clamped to its own minimum and optional maximum. A column that hits a limit drops
 * out, and later rounds share what is left among the rest.
 */
#include "app/ui/tables/ColumnFit.h"

#include <algorithm>

namespace qf {

std::vector<int> ColumnFit::widths(const std::vector<Column>& columns, int available)
{
    std::vector<int> widths;
    std::vector<bool> free;
    int total = 0;
    for (const Column& column : columns) {
        widths.push_back(column.width);
        free.push_back(true);
        total += column.width;
    }
    int delta = available - total;
    // Each round shares what is left among the columns still free to move; a column that reaches a
    // limit stops there and the rest is shared again.
    while (delta != 0) {
        const int movable = static_cast<int>(std::count(free.begin(), free.end(), true));
        if (movable == 0) {
            break;
        }
        // The remainder goes one pixel each to the first free columns: a delta of 7 over 3 columns
        // gives steps of 3, 2 and 2.
        const int share = delta / movable;
        int remainder = delta % movable;
        int given = 0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (!free[i]) {
                continue;
            }
            int step = share;
            if (remainder != 0) {
                step += remainder > 0 ? 1 : -1;
                remainder += remainder > 0 ? -1 : 1;
            }
            // Without a maximum the upper bound never stops growth; the outer max keeps clamp's
            // low bound at or under its high bound.
            const int upper = columns[i].maximum.value_or(widths[i] + std::max(step, 0));
            const int target = std::clamp(widths[i] + step, columns[i].minimum, std::max(upper, columns[i].minimum));
            if (target != widths[i] + step) {
                free[i] = false;
            }
            given += target - widths[i];
            widths[i] = target;
        }
        // Stops when no column moved, so a round that makes no progress cannot loop forever.
        if (given == 0) {
            break;
        }
        delta -= given;
    }
    return widths;
}

} // namespace qf
