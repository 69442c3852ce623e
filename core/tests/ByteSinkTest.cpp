#include "core/ByteSink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <vector>

namespace qf {
namespace {

// Appending far past the estimate moves the bytes from a vector into pages of their own on the way:
// every byte appended before and after stays, in order.
TEST(ByteSinkTest, BytesAppendedPastTheEstimateAreAllKept)
{
    ByteSink sink(16);
    std::vector<std::uint8_t> expected;
    std::uint8_t next = 0;
    const std::size_t chunks[] = {1, 7, 300, 70000, 250000};
    for (std::size_t i = 0; expected.size() < (std::size_t{3} << 20); ++i) {
        std::vector<std::uint8_t> bytes(chunks[i % std::size(chunks)]);
        for (std::uint8_t& byte : bytes) {
            byte = next++;
        }
        sink.raw(bytes.data(), bytes.size());
        expected.insert(expected.end(), bytes.begin(), bytes.end());
        sink.bigEndian(0x0102030405060708, 8);
        expected.insert(expected.end(), {1, 2, 3, 4, 5, 6, 7, 8});
    }
    sink.bigEndianAt(1, 0xAABBCC, 3);
    expected[1] = 0xAA;
    expected[2] = 0xBB;
    expected[3] = 0xCC;
    EXPECT_EQ(sink.size(), expected.size());
    EXPECT_EQ(sink.take(), expected);
}

// A sink emptied for reuse starts over, in a vector and in pages alike.
TEST(ByteSinkTest, ReuseStartsOver)
{
    for (const std::size_t capacity : {std::size_t{64}, std::size_t{2} << 20}) {
        ByteSink sink(capacity);
        sink.raw(std::vector<std::uint8_t>(100, 0xEE).data(), 100);
        sink.reuse(10);
        sink.byte(1);
        sink.byte(2);
        EXPECT_EQ(sink.take(), (std::vector<std::uint8_t>{1, 2})) << capacity;
    }
}

} // namespace
} // namespace qf
