#pragma once

#include "platform/audio/AudioFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace qf {

// A local audio file decoded with FFmpeg into planar float, mono or stereo at the file's own
// sample rate. Only `file:` URLs and paths of regular files are opened, and FFmpeg may use the
// file protocol only, so a reference can never reach the network or a pipe. Construction decodes
// the first frame, so a file that yields no audio fails at once. Not thread-safe: one thread at a
// time.
class AudioFile {
public:
    // Takes a `file:` URL or an absolute path. Throws AudioError.
    explicit AudioFile(const std::string& location);
    ~AudioFile();
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    const std::string& path() const { return path_; }
    AudioFormat format() const { return format_; }

    // Positions the next read at `frame`; a frame past the end makes the next read return 0.
    void seek(std::int64_t frame);
    // Fills up to `maxFrames` frames into format().channels planes; returns 0 at the end.
    int read(float* const* planes, int maxFrames);

    // The local path a `file:` URL or a path names, or empty when it names no local file.
    static std::string localPath(const std::string& location);

private:
    void release();
    bool decodeNext();
    void convert();

    std::string path_;
    AudioFormat format_;
    AVFormatContext* container_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwrContext* resampler_ = nullptr;
    int stream_ = -1;
    bool drained_ = false;
    bool ended_ = false;
    int resamplerInFormat_ = -1;
    int resamplerInRate_ = 0;
    int resamplerInChannels_ = 0;
    std::vector<float> pending_[2];
    int pendingOffset_ = 0;
    std::int64_t pendingStart_ = 0; // frame index of pending_[.][0]
    std::int64_t skipUntil_ = 0;    // frames before this one are dropped after a seek
    bool consumed_ = false;
};

} // namespace qf
