/*
 * Keeps one 64-bit state, adds a fixed constant to it on every draw and returns the mix of the new
 * state. stream derives the starting state by mixing the seed with the stream id, then mixing
 * again with the index added. All other draws are built on next.
 */
#include "tools/fixture-api/account/SeededRandom.h"

namespace qf::fixture {

SeededRandom SeededRandom::stream(std::uint64_t seed, std::uint64_t streamId, std::uint64_t index)
{
    return SeededRandom(mix(mix(seed ^ (streamId * 0x9e3779b97f4a7c15ULL)) + index));
}

std::uint64_t SeededRandom::mix(std::uint64_t value)
{
    value ^= value >> 30;
    value *= 0xbf58476d1ce4e5b9ULL;
    value ^= value >> 27;
    value *= 0x94d049bb133111ebULL;
    value ^= value >> 31;
    return value;
}

std::uint64_t SeededRandom::next()
{
    state += 0x9e3779b97f4a7c15ULL;
    return mix(state);
}

std::uint64_t SeededRandom::below(std::uint64_t bound)
{
    return next() % bound;
}

std::int64_t SeededRandom::between(std::int64_t low, std::int64_t high)
{
    // between(4, 9) calls below(6), which gives 0..5, and adds 4, giving 4..9.
    return low + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(high - low) + 1));
}

bool SeededRandom::chance(double probability)
{
    // The top 53 bits scaled by 2⁻⁵³ give a double in [0, 1). So chance(0) is never true and
    // chance(1) is always true, and each call spends one draw.
    return static_cast<double>(next() >> 11) * 0x1.0p-53 < probability;
}

std::string_view SeededRandom::pick(std::span<const std::string_view> words)
{
    return words[below(words.size())];
}

} // namespace qf::fixture
