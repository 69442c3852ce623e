#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace qf {

// Myers' difference between two lists as single-row edits: removals from the highest offset down
// (offsets in the old list), then insertions from the lowest offset up (offsets in the new list).
// Applied in that order, the script turns the old list into the new one.
struct RowDiff {
    struct Edit {
        enum class Kind { remove, insert };
        Kind kind;
        std::size_t offset;

        bool operator==(const Edit&) const = default;
    };

    // Beyond this many differing rows the search costs more than it saves; the middle part is
    // then replaced as a whole, still as single-row edits.
    static constexpr std::size_t maximumSearch = 1000;

    template <class Row> static std::vector<Edit> script(const std::vector<Row>& before, const std::vector<Row>& after);

private:
    static std::vector<Edit> ordered(std::vector<std::size_t> removals, std::vector<std::size_t> insertions)
    {
        std::vector<Edit> edits;
        edits.reserve(removals.size() + insertions.size());
        std::sort(removals.rbegin(), removals.rend());
        std::sort(insertions.begin(), insertions.end());
        for (std::size_t offset : removals)
            edits.push_back({Edit::Kind::remove, offset});
        for (std::size_t offset : insertions)
            edits.push_back({Edit::Kind::insert, offset});
        return edits;
    }
};

template <class Row>
std::vector<RowDiff::Edit> RowDiff::script(const std::vector<Row>& before, const std::vector<Row>& after)
{
    // Common ends cost nothing to skip and are the usual case (an entry queued, one removed).
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const long n = static_cast<long>(before.size() - head - tail);
    const long m = static_cast<long>(after.size() - head - tail);
    auto a = [&](long i) -> const Row& { return before[head + static_cast<std::size_t>(i)]; };
    auto b = [&](long j) -> const Row& { return after[head + static_cast<std::size_t>(j)]; };

    std::vector<std::size_t> removals;
    std::vector<std::size_t> insertions;
    auto replaceMiddle = [&] {
        for (long i = 0; i < n; ++i)
            removals.push_back(head + static_cast<std::size_t>(i));
        for (long j = 0; j < m; ++j)
            insertions.push_back(head + static_cast<std::size_t>(j));
    };
    if (n == 0 || m == 0) {
        replaceMiddle();
        return ordered(std::move(removals), std::move(insertions));
    }

    // Forward search keeping each round's furthest reaching x per diagonal k = x - y, for the walk back.
    const long limit = std::min(n + m, static_cast<long>(maximumSearch));
    const long offset = limit + 1;
    std::vector<long> v(static_cast<std::size_t>(2 * offset + 1), 0);
    std::vector<std::vector<long>> trace;
    long found = -1;
    for (long d = 0; d <= limit && found < 0; ++d) {
        for (long k = -d; k <= d; k += 2) {
            long x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) ? v[offset + k + 1]
                                                                                    : v[offset + k - 1] + 1;
            long y = x - k;
            while (x < n && y < m && a(x) == b(y)) {
                ++x;
                ++y;
            }
            v[offset + k] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
        // Round d only touched the diagonals -d..d.
        trace.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
    }
    if (found < 0) {
        replaceMiddle();
        return ordered(std::move(removals), std::move(insertions));
    }

    long x = n;
    long y = m;
    for (long d = found; d > 0; --d) {
        const std::vector<long>& round = trace[static_cast<std::size_t>(d - 1)];
        auto previous = [&](long k) { return round[static_cast<std::size_t>(k + d - 1)]; };
        const long k = x - y;
        const bool down = k == -d || (k != d && previous(k - 1) < previous(k + 1));
        const long previousK = down ? k + 1 : k - 1;
        const long previousX = previous(previousK);
        const long previousY = previousX - previousK;
        while (x > previousX && y > previousY) {
            --x;
            --y;
        }
        if (down) {
            insertions.push_back(head + static_cast<std::size_t>(previousY));
        } else {
            removals.push_back(head + static_cast<std::size_t>(previousX));
        }
        x = previousX;
        y = previousY;
    }
    return ordered(std::move(removals), std::move(insertions));
}

} // namespace qf
