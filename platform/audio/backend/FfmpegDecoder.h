#pragma once

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioError.h"

#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace qf {

// A regular file decoded with FFmpeg into planar float, mono or stereo at the file's own sample
// rate. FFmpeg may use the file protocol only, so a reference can never reach the network or a
// pipe. Construction decodes the first frame, so a file that yields no audio fails at once.
class FfmpegDecoder : public AudioDecoder {
public:
    // Why a file could not be opened; thrown by the constructor, caught inside the module.
    struct OpenFailure {
        AudioError::Kind kind;
    };

    // Takes the path of a regular file. Throws OpenFailure.
    explicit FfmpegDecoder(const std::string& path);
    ~FfmpegDecoder() override;
    FfmpegDecoder(const FfmpegDecoder&) = delete;
    FfmpegDecoder& operator=(const FfmpegDecoder&) = delete;

    AudioFormat format() const noexcept override { return format_; }
    double duration() const noexcept override { return duration_; }
    void seek(std::int64_t frame) noexcept override;
    int read(float* const* planes, int maxFrames) noexcept override;

private:
    void release();
    int readFrames(float* const* planes, int maxFrames);
    bool decodeNext();
    void convert();

    AudioFormat format_;
    double duration_ = 0;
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
