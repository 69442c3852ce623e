#pragma once

#include "platform/audio/AudioFormat.h"

#include <cstdint>

namespace qf {

// A decoder of one open file, implemented by the audio module. It yields planar float, mono or
// stereo, at format(). Nothing it does throws: the module's exceptions stay inside the module.
// Not thread-safe: one thread at a time.
class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;

    virtual AudioFormat format() const noexcept = 0;
    // The length in seconds that the file declares; 0 when it declares none.
    virtual double duration() const noexcept = 0;
    // Positions the next read at `frame`; a frame past the end makes the next read return 0.
    virtual void seek(std::int64_t frame) noexcept = 0;
    // Fills up to `maxFrames` frames into format().channels planes; returns 0 at the end.
    virtual int read(float* const* planes, int maxFrames) noexcept = 0;
};

} // namespace qf
