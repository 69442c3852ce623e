/*
 * Decodes one audio stream of a local file with FFmpeg into planar float, mono or stereo, at the
 * codec's sample rate. The constructor opens the container through the file protocol only, picks
 * the best audio stream and decodes a first frame. read pulls frames through decodeNext, which
 * feeds packets to the codec until a frame comes out, and convert, which resamples that frame into
 * pending_. pending_ carries the file frame index of its first sample, so seek can move the
 * demuxer back to an earlier point and then drop frames up to the exact target.
 */
#include "platform/audio/backend/FfmpegDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

namespace qf {

namespace {

// Decoder chatter about damaged input would otherwise go to standard error.
void quietenFfmpeg()
{
    static std::once_flag once;
    // call_once sets the log level a single time, even when decoders open on several threads.
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// The count restarts with each decodeNext call, so 65 rejected packets before the next good frame
// end the stream.
constexpr int maxDecodeErrors = 64;

} // namespace

FfmpegDecoder::FfmpegDecoder(const std::string& path)
{
    quietenFfmpeg();
    try {
        AVDictionary* options = nullptr;
        // The whitelist limits FFmpeg to the file protocol, which also covers protocols a nested
        // reference such as a playlist entry would name.
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        // The file: prefix keeps a path containing a colon from being read as a protocol name.
        const std::string url = "file:" + path;
        const int opened = avformat_open_input(&container_, url.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (opened < 0) {
            throw OpenFailure{AudioError::Kind::notAudio};
        }
        // The container was recognised, so what it lacks was cut off or spoilt.
        if (avformat_find_stream_info(container_, nullptr) < 0) {
            throw OpenFailure{AudioError::Kind::damaged};
        }
        const AVCodec* decoder = nullptr;
        // av_find_best_stream returns a stream index or a negative error, and sets decoder to the
        // codec for that stream.
        stream_ = av_find_best_stream(container_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (stream_ < 0 || decoder == nullptr) {
            throw OpenFailure{AudioError::Kind::notAudio};
        }
        codec_ = avcodec_alloc_context3(decoder);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (codec_ == nullptr || frame_ == nullptr || packet_ == nullptr) {
            // The catch below frees whatever was allocated. openDecoder reports this exception as
            // damaged.
            throw std::bad_alloc();
        }
        if (avcodec_parameters_to_context(codec_, container_->streams[stream_]->codecpar) < 0 ||
            avcodec_open2(codec_, decoder, nullptr) < 0) {
            throw OpenFailure{AudioError::Kind::notAudio};
        }
        // Streams may be discarded by the demuxer except the one we play.
        for (unsigned i = 0; i < container_->nb_streams; ++i) {
            if (static_cast<int>(i) != stream_) {
                container_->streams[i]->discard = AVDISCARD_ALL;
            }
        }
        // An unknown or zero codec rate keeps the rate that format_ starts with.
        if (codec_->sample_rate > 0) {
            format_.sampleRate = codec_->sample_rate;
        }
        // Any count other than one becomes stereo. For example, a 5.1 stream gives 2 channels, and
        // convert downmixes it.
        format_.channels = codec_->ch_layout.nb_channels == 1 ? 1 : 2;
        const AVStream* stream = container_->streams[stream_];
        // The stream duration is in stream ticks, so 44100 ticks at 1/44100 give 1.0 s. The
        // container duration is in AV_TIME_BASE units. With neither, duration_ stays 0.
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
            duration_ = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
        } else if (container_->duration != AV_NOPTS_VALUE && container_->duration > 0) {
            duration_ = static_cast<double>(container_->duration) / AV_TIME_BASE;
        }
        // The decoded frame stays in pending_ with consumed_ false, so the first read, or a seek
        // to its start, uses it without decoding again.
        if (!decodeNext()) {
            throw OpenFailure{AudioError::Kind::damaged};
        }
    } catch (...) {
        // No destructor runs after a constructor throws, so the partial state is freed here before
        // the exception goes on.
        release();
        throw;
    }
}

FfmpegDecoder::~FfmpegDecoder()
{
    release();
}

void FfmpegDecoder::release()
{
    // Each free call takes the member's address and sets it to null, and the free functions accept
    // null members left by a failed construction.
    swr_free(&resampler_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    avformat_close_input(&container_);
}

// Returns true once a frame with samples has been converted into pending_, and false when the
// stream is over. It drains frames first, reads and sends a packet when the codec answers EAGAIN,
// and at the end of input sends a null packet to flush buffered frames.
bool FfmpegDecoder::decodeNext()
{
    int errors = 0;
    while (!ended_) {
        const int received = avcodec_receive_frame(codec_, frame_);
        if (received == 0) {
            // Frames without samples or without a rate are dropped, because the resampler needs
            // both.
            if (frame_->nb_samples > 0 && frame_->sample_rate > 0) {
                convert();
                av_frame_unref(frame_);
                return true;
            }
            av_frame_unref(frame_);
            continue;
        }
        // Any answer other than EAGAIN ends the stream, including AVERROR_EOF after the flush.
        // EAGAIN after draining also ends it, since no more packets can come.
        if (received != AVERROR(EAGAIN) || drained_) {
            ended_ = true;
            break;
        }
        // A failed read counts as the end of the file. The null packet puts the codec into
        // draining mode, so it hands out its remaining frames.
        if (av_read_frame(container_, packet_) < 0) {
            avcodec_send_packet(codec_, nullptr);
            drained_ = true;
            continue;
        }
        if (packet_->stream_index == stream_) {
            // A damaged packet is skipped; a file made of nothing else ends.
            if (avcodec_send_packet(codec_, packet_) < 0 && ++errors > maxDecodeErrors) {
                ended_ = true;
            }
        }
        // Unreferencing after every read, whatever its stream, readies the packet for the next
        // av_read_frame.
        av_packet_unref(packet_);
    }
    return false;
}

// Rebuilds the resampler whenever the frame's format, rate or channel count differs from the
// values it was built for. It then converts the frame to planar float at format_'s rate and
// channels, and records the frame index of the first output sample.
void FfmpegDecoder::convert()
{
    const int inChannels = frame_->ch_layout.nb_channels;
    if (resampler_ == nullptr || frame_->format != resamplerInFormat_ || frame_->sample_rate != resamplerInRate_ ||
        inChannels != resamplerInChannels_) {
        AVChannelLayout in{};
        // An unspecified or invalid layout is replaced by the default layout for its count, with
        // at least one channel.
        if (frame_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&frame_->ch_layout) == 0) {
            av_channel_layout_default(&in, std::max(inChannels, 1));
        } else {
            av_channel_layout_copy(&in, &frame_->ch_layout);
        }
        AVChannelLayout out{};
        av_channel_layout_default(&out, format_.channels);
        swr_free(&resampler_);
        const int made =
            swr_alloc_set_opts2(&resampler_, &out, AV_SAMPLE_FMT_FLTP, static_cast<int>(format_.sampleRate), &in,
                                static_cast<AVSampleFormat>(frame_->format), frame_->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        // A resampler that cannot be built ends the stream with nothing pending, so readFrames
        // returns only what it had filled.
        if (made < 0 || swr_init(resampler_) < 0) {
            swr_free(&resampler_);
            ended_ = true;
            pending_[0].clear();
            pending_[1].clear();
            return;
        }
        resamplerInFormat_ = frame_->format;
        resamplerInRate_ = frame_->sample_rate;
        resamplerInChannels_ = inChannels;
    }
    // This is the end of the previous buffer. It is used below when the frame carries no
    // timestamp.
    const std::int64_t previousEnd = pendingStart_ + static_cast<std::int64_t>(pending_[0].size());
    // This is an upper bound on output for this input, and it includes samples the resampler still
    // holds from earlier calls.
    const int capacity = swr_get_out_samples(resampler_, frame_->nb_samples);
    for (int c = 0; c < format_.channels; ++c) {
        pending_[c].resize(static_cast<std::size_t>(std::max(capacity, 0)));
    }
    uint8_t* planes[2] = {reinterpret_cast<uint8_t*>(pending_[0].data()),
                          reinterpret_cast<uint8_t*>(pending_[format_.channels - 1].data())};
    const int converted = swr_convert(resampler_, planes, capacity, const_cast<const uint8_t**>(frame_->extended_data),
                                      frame_->nb_samples);
    for (int c = 0; c < format_.channels; ++c) {
        // Shrinks each plane to the frames actually produced. A negative result leaves the planes
        // empty.
        pending_[c].resize(static_cast<std::size_t>(std::max(converted, 0)));
    }
    pendingOffset_ = 0;
    const AVStream* stream = container_->streams[stream_];
    const std::int64_t timestamp = frame_->best_effort_timestamp;
    if (timestamp != AV_NOPTS_VALUE) {
        const std::int64_t origin = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        // Converts stream ticks counted from the stream start into frames at the output rate. For
        // example, tick 90000 at 1/90000 with start 0 gives frame 44100 at 44100 Hz.
        pendingStart_ =
            av_rescale_q(timestamp - origin, stream->time_base, AVRational{1, static_cast<int>(format_.sampleRate)});
    } else {
        pendingStart_ = previousEnd;
    }
}

// Seeks the demuxer to a point at or before the frame, then lets readFrames drop everything up to
// it.
void FfmpegDecoder::seek(std::int64_t frame) noexcept
{
    frame = std::max<std::int64_t>(frame, 0);
    // Before anything was read, a target at or before the first decoded frame needs no seek. For
    // example, seek(0) on a fresh file whose first frame starts at 0 returns here, and reading
    // starts from the pending frame.
    if (!consumed_ && frame <= pendingStart_) {
        return;
    }
    consumed_ = true;
    const AVStream* stream = container_->streams[stream_];
    const std::int64_t origin = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // For example, frame 22050 at 44100 Hz, with a 1/44100 base and start 0, gives tick 22050.
    const std::int64_t target =
        av_rescale_q(frame, AVRational{1, static_cast<int>(format_.sampleRate)}, stream->time_base) + origin;
    pending_[0].clear();
    pending_[1].clear();
    pendingOffset_ = 0;
    // If the first frame after the seek has no timestamp, convert places it at this frame.
    pendingStart_ = frame;
    skipUntil_ = frame;
    drained_ = false;
    // The backward flag lands at or before the target, and skipUntil_ trims the surplus. A failed
    // seek ends the stream, so reads return 0.
    ended_ = av_seek_frame(container_, stream_, target, AVSEEK_FLAG_BACKWARD) < 0;
    // Frames the codec buffered before the seek are dropped. The resampler is freed so that it
    // carries no old samples, and convert rebuilds it.
    avcodec_flush_buffers(codec_);
    swr_free(&resampler_);
}

int FfmpegDecoder::read(float* const* planes, int maxFrames) noexcept
{
    try {
        return readFrames(planes, maxFrames);
    } catch (...) {
        // Out of memory while decoding: the file ends here.
        ended_ = true;
        return 0;
    }
}

int FfmpegDecoder::readFrames(float* const* planes, int maxFrames)
{
    // Marks the frame decoded at construction as handed out, so a later seek, even to 0, really
    // repositions.
    consumed_ = true;
    int filled = 0;
    while (filled < maxFrames) {
        const int available = static_cast<int>(pending_[0].size()) - pendingOffset_;
        if (available <= 0) {
            if (!decodeNext()) {
                break;
            }
            continue;
        }
        const std::int64_t position = pendingStart_ + pendingOffset_;
        // Frames before the seek target are skipped, at most up to the end of this buffer. For
        // example, a buffer starting at 21504 with a target of 22050 drops 546 frames.
        if (position < skipUntil_) {
            pendingOffset_ += static_cast<int>(std::min<std::int64_t>(available, skipUntil_ - position));
            continue;
        }
        const int count = std::min(available, maxFrames - filled);
        for (int c = 0; c < format_.channels; ++c) {
            // planes must hold format_.channels pointers, each with room for maxFrames floats.
            std::memcpy(planes[c] + filled, pending_[c].data() + pendingOffset_, sizeof(float) * count);
        }
        pendingOffset_ += count;
        filled += count;
    }
    return filled;
}

} // namespace qf
