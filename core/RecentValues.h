#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qf {

// Where recently written scalars of a property list lie, so that an equal value written later refers
// to the earlier object. It is bounded on purpose: the titles, identifiers and dates of a large
// library are nearly all distinct, and a table of every one of them outgrows the processor's caches
// and costs a miss per value. What repeats across records (keys, artists, albums, durations) stays
// in it; a value pushed out only costs the bytes of a second copy, which the format allows.
class RecentValues {
public:
    static constexpr std::uint32_t none = 0xFFFFFFFF;
    struct Entry {
        std::uint64_t hash = 0;
        std::uint64_t content = 0; // a text's position in the output, or a number's or short text's bits
        std::uint64_t tail = 0;    // the rest of a short text's bits
        std::uint32_t object = none;
        std::uint32_t size = 0; // of a text's payload
        std::uint8_t kind = 0;
        bool reused = false;
    };

    // Room for about `values` values, at most the bound. Its pages are mapped in one call: first
    // touching them one by one costs several times more than filling them. Small pages, not huge
    // ones: the largest table is a third of a huge page, and the rest of one would be held for nothing.
    void reset(std::size_t values);

    // The object of an equal remembered value, if any.
    template <typename Equal> std::optional<std::uint32_t> find(std::uint64_t hash, Equal isEqual)
    {
        Entry* set = &entries[(hash & mask) * ways];
        for (std::size_t way = 0; way < ways; ++way) {
            Entry& entry = set[way];
            if (entry.object != none && entry.hash == hash && isEqual(entry)) {
                entry.reused = true;
                return entry.object;
            }
        }
        return std::nullopt;
    }

    // Takes a free place, else one whose value was never met again, else the first; so a value that
    // keeps coming back is not pushed out by a run of distinct ones.
    void add(const Entry& added)
    {
        Entry* set = &entries[(added.hash & mask) * ways];
        Entry* place = nullptr;
        for (std::size_t way = 0; way < ways && !place; ++way) {
            if (set[way].object == none) {
                place = &set[way];
            }
        }
        for (std::size_t way = 0; way < ways && !place; ++way) {
            if (!set[way].reused) {
                place = &set[way];
            }
        }
        if (!place) {
            for (std::size_t way = 0; way < ways; ++way) {
                set[way].reused = false;
            }
            place = &set[0];
        }
        *place = added;
    }

private:
    static constexpr std::size_t ways = 2;
    std::vector<Entry> entries;
    std::size_t mask = 0;
};

} // namespace qf
