#pragma once

#include <cstdint>

namespace qf {

// The ring of stereo frames shared with the MilkDrop child process. The sample tap writes into it
// on the audio thread, so push takes no lock, allocates nothing and never fails; it appends the
// frames in order and only then publishes the new frame total.
class MilkdropRing {
public:
    virtual ~MilkdropRing() = default;
    virtual void push(const float* left, const float* right, std::int64_t frames) noexcept = 0;
};

} // namespace qf
