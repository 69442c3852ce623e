#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qf::fixture {

// A small random generator whose sequence is the same on every platform and library, so that a
// seed always yields the same demo account (the standard distributions do not promise that).
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : state(seed) {}

    // The same generator for a sub-stream, so that one part of the account does not shift when
    // another part draws more numbers.
    static SeededRandom stream(std::uint64_t seed, std::uint64_t streamId, std::uint64_t index);

    // A bijective 64-bit mix (the splitmix64 finaliser).
    static std::uint64_t mix(std::uint64_t value);

    std::uint64_t next();
    // Uniform in [0, bound); bound must be above 0.
    std::uint64_t below(std::uint64_t bound);
    // Uniform in [low, high].
    std::int64_t between(std::int64_t low, std::int64_t high);
    bool chance(double probability);
    std::string_view pick(std::span<const std::string_view> words);

private:
    std::uint64_t state;
};

} // namespace qf::fixture
