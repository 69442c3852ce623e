#pragma once

#include <optional>
#include <vector>

namespace qf {

// Columns that share a table's width: every column grows or shrinks by the same amount, within its
// own limits; what a limited column cannot take goes to the others.
struct ColumnFit {
    struct Column {
        int width;
        int minimum;
        std::optional<int> maximum;
    };

    static std::vector<int> widths(const std::vector<Column>& columns, int available);
};

} // namespace qf
