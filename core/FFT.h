#pragma once

#include <span>
#include <utility>
#include <vector>

namespace qf {

// A radix-2 real-input transform in single precision with a periodic Hann window. Its arithmetic
// and constants are fixed so that the classic analyser's bars come out the same everywhere.
class FFT {
public:
    // n must be a power of two (or 0 or 1, which give an empty spectrum).
    explicit FFT(int n);

    int size() const { return n_; }
    // n/2 magnitudes of up to n input samples; missing samples count as 0.
    std::vector<float> spectrum(std::span<const float> input) const;

    bool operator==(const FFT&) const = default;

private:
    int n_;
    std::vector<int> bitReversed_;
    std::vector<float> envelope_;
    std::vector<std::pair<float, float>> twiddles_;
};

} // namespace qf
