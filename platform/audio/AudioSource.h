#pragma once

namespace qf {

// What an output pulls its samples from, on its audio thread.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Fills `frames` frames of `channels` planes; must not allocate, lock or block.
    virtual void render(float* const* planes, int channels, int frames) noexcept = 0;
};

} // namespace qf
