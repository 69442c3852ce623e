#include "core/OffsetList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qf {
namespace {

constexpr std::uint64_t past4GiB = std::uint64_t{1} << 32;

std::vector<std::uint64_t> contentsOf(const OffsetList& list)
{
    std::vector<std::uint64_t> offsets;
    for (std::size_t i = 0; i < list.size(); ++i) {
        offsets.push_back(list[i]);
    }
    return offsets;
}

// The first offset past 4 GiB widens the list; the offsets before it keep their values, whether it
// comes by push or by a range's slots.
TEST(OffsetListTest, AnOffsetPastFourGibibytesWidensTheListAndKeepsTheEarlierOnes)
{
    OffsetList pushed(2);
    for (const std::uint64_t offset : {std::uint64_t{8}, std::uint64_t{0xFFFFFFFF}, past4GiB, std::uint64_t{9}}) {
        pushed.push(offset);
    }
    EXPECT_EQ(contentsOf(pushed), (std::vector<std::uint64_t>{8, 0xFFFFFFFF, past4GiB, 9}));

    OffsetList ranged;
    ranged.push(8);
    const OffsetList::Slots slots = ranged.extend(3, past4GiB + 2);
    slots.set(2, past4GiB + 2);
    slots.set(0, 0xFFFFFFFF);
    slots.set(1, 20);
    EXPECT_EQ(contentsOf(ranged), (std::vector<std::uint64_t>{8, 0xFFFFFFFF, 20, past4GiB + 2}));

    ranged.reuse(1);
    EXPECT_EQ(ranged.size(), 0u);
    ranged.push(7);
    EXPECT_EQ(contentsOf(ranged), (std::vector<std::uint64_t>{7}));
}

} // namespace
} // namespace qf
