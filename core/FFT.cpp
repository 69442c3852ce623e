/*
 * Computes magnitude spectra with an iterative radix-2 FFT whose window, bit-reversal table and
 * per-stage twiddle factors are built once in the constructor. Each call to spectrum windows the
 * input, places it in bit-reversed order, runs the butterflies and returns the first n/2
 * magnitudes. A spectrum call reads only the tables, so one instance may be shared by many calls.
 */
#include "core/FFT.h"

#include <bit>
#include <cmath>
#include <stdexcept>

namespace qf {

namespace {

// The single-precision pi rounded down, and twice it, as the transform's constants.
constexpr float pi = 3.1415925f;
constexpr float twoPi = 6.283185f;

} // namespace

FFT::FFT(int n) : n_(n)
{
    // Sizes 0 and 1 pass this check but yield empty spectra.
    if (n < 0 || (n > 1 && !std::has_single_bit(static_cast<unsigned>(n)))) {
        throw std::invalid_argument("FFT size must be a power of two");
    }
    const int bits = n > 1 ? std::countr_zero(static_cast<unsigned>(n)) : 0;
    for (int i = 0; i < n; ++i) {
        int reversed = 0;
        for (int bit = 0; bit < bits; ++bit) {
            // For n = 8 (3 bits), i = 1 (001) maps to 4 (100), and i = 6 (110) maps to 3 (011).
            reversed |= ((i >> bit) & 1) << (bits - 1 - bit);
        }
        bitReversed_.push_back(reversed);
        // 0.5·sin(2πi/n − π/2) + 0.5 equals 0.5 − 0.5·cos(2πi/n), a Hann window that is 0 at i = 0
        // and 1 at i = n/2.
        envelope_.push_back(0.5f * std::sin(static_cast<float>(i) / static_cast<float>(n) * twoPi - pi / 2.0f) + 0.5f);
    }
    for (int length = 2; length <= n; length *= 2) {
        const float theta = -twoPi / static_cast<float>(length);
        // Each stage's twiddle is the unit root e^(−2πi/length), whose powers are built up by
        // repeated multiplication.
        twiddles_.emplace_back(std::cos(theta), std::sin(theta));
    }
}

std::vector<float> FFT::spectrum(std::span<const float> input) const
{
    if (n_ < 2) {
        return {};
    }
    const auto n = static_cast<std::size_t>(n_);
    std::vector<float> re(n);
    std::vector<float> im(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const auto source = static_cast<std::size_t>(bitReversed_[i]);
        // Samples beyond the end of the input are taken as zero, which pads a short input.
        re[i] = source < input.size() ? input[source] * envelope_[source] : 0.0f;
    }
    std::size_t stage = 0;
    for (std::size_t length = 2; length <= n; length *= 2, ++stage) {
        const auto [c, s] = twiddles_[stage];
        const std::size_t half = length / 2;
        float wr = 1.0f;
        float wi = 0.0f;
        for (std::size_t j = 0; j < half; ++j) {
            for (std::size_t f = j; f < n; f += length) {
                const std::size_t g = f + half;
                const float tr = wr * re[g] - wi * im[g];
                const float ti = wr * im[g] + wi * re[g];
                re[g] = re[f] - tr;
                im[g] = im[f] - ti;
                re[f] = re[f] + tr;
                im[f] = im[f] + ti;
            }
            // Rotates w by the stage's twiddle, giving the next power without calling cos or sin
            // per butterfly.
            const float nextWr = wr * c - wi * s;
            wi = wr * s + wi * c;
            wr = nextWr;
        }
    }
    std::vector<float> magnitudes(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k) {
        // Only bins below n/2 are kept, because a real input mirrors the upper half.
        magnitudes[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]) * 0.5f;
    }
    return magnitudes;
}

} // namespace qf
