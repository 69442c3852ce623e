#pragma once

#include "platform/audio/AudioFormat.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qf {

class AudioDecoder;

// A local audio file decoded into planar float, mono or stereo at the file's own sample rate.
// Only `file:` URLs and paths of regular files are opened, and the decoder reads from the file
// only, so a reference can never reach the network or a pipe. Construction decodes the first
// frame, so a file that yields no audio fails at once. The decoder lives in the audio module,
// loaded by the first file opened. Not thread-safe: one thread at a time.
class AudioFile {
public:
    // Takes a `file:` URL or an absolute path. Throws AudioError.
    explicit AudioFile(const std::string& location);
    ~AudioFile();
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    const std::string& path() const { return path_; }
    AudioFormat format() const { return format_; }
    // The length in seconds the file declares; 0 when it declares none.
    double duration() const;

    // Positions the next read at `frame`; a frame past the end makes the next read return 0.
    void seek(std::int64_t frame);
    // Fills up to `maxFrames` frames into format().channels planes; returns 0 at the end.
    int read(float* const* planes, int maxFrames);

    // The local path a `file:` URL or a path names, or empty when it names no local file.
    static std::string localPath(const std::string& location);

private:
    std::string path_;
    AudioFormat format_;
    std::unique_ptr<AudioDecoder> decoder_;
};

} // namespace qf
