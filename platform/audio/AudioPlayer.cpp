/*
 * Plays one file at a time through an AudioOutput, with work split across three threads. The
 * controlling thread posts requests, a decoder thread fills a block queue, and the output's audio
 * thread drains that queue in render. Each open or stop takes a new token, and blocks, progress
 * and heard or finished events all carry the token they belong to, so stale work is skipped rather
 * than interrupted. wake_ is released for each event the decoder loop reacts to. That loop
 * forwards heard and finished tokens to their handlers through queued calls on context_.
 */
#include "platform/audio/AudioPlayer.h"

#include "platform/audio/AudioFile.h"
#include "platform/audio/OutputVolume.h"
#include "platform/audio/SdlAudioOutput.h"

#include <QObject>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qf {

namespace {

// Progress packs the low 16 bits of a token above a 48-bit frame count, so one atomic load yields
// both: token 3 with 1000 frames packs to 0x00030000000003E8.
constexpr std::uint64_t frameMask = (std::uint64_t{1} << 48) - 1;

std::uint64_t packProgress(std::uint64_t token, std::uint64_t frames)
{
    return (token << 48) | (frames & frameMask);
}

} // namespace

// A null output falls back to an SDL device output.
AudioPlayer::AudioPlayer(std::shared_ptr<AudioOutput> output, AudioTap tap)
    : output_(output ? std::move(output) : std::make_shared<SdlAudioOutput>()), tap_(std::move(tap)),
      context_(std::make_unique<QObject>())
{
    // Started in the body, after every member the loop touches has been constructed.
    decoder_ = std::thread([this] { decodeLoop(); });
}

AudioPlayer::~AudioPlayer()
{
    // Closing the output first means render is no longer called while the decoder thread stops and
    // the members are destroyed.
    output_->close();
    {
        const std::lock_guard guard(requestMutex_);
        quit_ = true;
    }
    wake_.release();
    decoder_.join();
}

void AudioPlayer::setFinishedHandler(FinishedHandler handler)
{
    finished_ = std::move(handler);
}

void AudioPlayer::setHeardHandler(FinishedHandler handler)
{
    heard_ = std::move(handler);
}

std::uint64_t AudioPlayer::open(const std::string& location, double seconds)
{
    // The file opens before any state changes, so a throwing AudioFile leaves the current playback
    // untouched.
    auto file = std::make_unique<AudioFile>(location);
    const AudioFormat format = file->format();
    // Once this returns no render is running, so the equalizer's rate and the other fields can
    // change safely.
    output_->pause();
    if (format_ != format) {
        format_ = format;
        equalizer_.setSampleRate(format.sampleRate);
        sampleRate_.store(format.sampleRate, std::memory_order_relaxed);
    }
    location_ = location;
    duration_ = file->duration() > 0 ? std::optional<double>(file->duration()) : std::nullopt;
    // Before the start is the start, so the position never reads below 0.
    seconds = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0;
    segmentStart_ = seconds;
    // A fresh token makes render drop the previous file's blocks and restart its frame count.
    const std::uint64_t token = ++nextToken_;
    activeToken_.store(token, std::memory_order_release);
    // Truncates toward zero: 1.5 s at 44100 Hz starts at frame 66150.
    const auto startFrame = static_cast<std::int64_t>(seconds * format.sampleRate);
    request(Request{std::move(file), token, startFrame});
    return token;
}

std::uint64_t AudioPlayer::seek(double seconds)
{
    if (!location_) {
        return 0;
    }
    // open pauses the output, so whether it was running is read first and used to resume
    // afterwards.
    const bool wasPlaying = isPlaying();
    const std::uint64_t token = open(*location_, seconds);
    if (wasPlaying) {
        play();
    }
    return token;
}

void AudioPlayer::play()
{
    if (!format_) {
        return;
    }
    // Reconfigures only when the file's format differs from the output's. Clearing outputFormat_
    // first means a throwing configure is tried again on the next play.
    if (outputFormat_ != format_) {
        outputFormat_.reset();
        output_->configure(*format_, this);
        outputFormat_ = format_;
    }
    output_->start();
}

void AudioPlayer::pause()
{
    output_->idle();
}

void AudioPlayer::stop()
{
    // Nothing is left to play: the device goes as at a pause, and a later play starts over.
    output_->idle();
    // A request without a file stops decoding. Render then drops the old blocks and plays silence
    // for the new token.
    segmentStart_ = 0;
    const std::uint64_t token = ++nextToken_;
    activeToken_.store(token, std::memory_order_release);
    request(Request{nullptr, token, 0});
}

bool AudioPlayer::isPlaying() const
{
    return output_->isRunning();
}

double AudioPlayer::position() const
{
    // Opened at 10 s with 22050 frames played at 44100 Hz, this reads 10.5 s.
    return segmentStart_ + static_cast<double>(framesPlayed()) / sampleRate_.load(std::memory_order_relaxed);
}

std::uint64_t AudioPlayer::framesPlayed() const
{
    const std::uint64_t progress = progress_.load(std::memory_order_acquire);
    const std::uint64_t token = activeToken_.load(std::memory_order_relaxed);
    // Only the low 16 bits of the token survive packing. Progress from any other token reads as 0
    // frames.
    return (progress >> 48) == (token & 0xFFFF) ? progress & frameMask : 0;
}

void AudioPlayer::request(Request next)
{
    // A request the decoder has not yet taken is replaced; its file is moved out so that it is
    // destroyed after the lock is released.
    std::unique_ptr<AudioFile> replaced;
    {
        const std::lock_guard guard(requestMutex_);
        if (request_) {
            replaced = std::move(request_->file);
        }
        request_ = std::move(next);
    }
    wake_.release();
}

void AudioPlayer::render(float* const* planes, int channels, int frames) noexcept
{
    const std::uint64_t token = activeToken_.load(std::memory_order_acquire);
    // A new token resets the per-file render state, so counting, heard and finished start over.
    if (token != renderToken_) {
        renderToken_ = token;
        renderedFrames_ = 0;
        endReached_ = false;
        finishPending_ = false;
    }
    bool signal = false;
    // Reports the finish that the previous call deferred, now that its last frames have been
    // handed out.
    if (finishPending_) {
        finishPending_ = false;
        finishedToken_.store(token, std::memory_order_release);
        signal = true;
    }
    int filled = 0;
    while (filled < frames && !endReached_) {
        BlockQueue::Block* block = queue_.readable();
        // A block with a newer token belongs to a request this call has not seen, so it stays for
        // a later call.
        if (block == nullptr || block->token > token) {
            break;
        }
        // Blocks of older tokens are dropped; each pop frees a slot, so the decoder is woken.
        if (block->token < token) {
            queue_.pop();
            readOffset_ = 0;
            signal = true;
            continue;
        }
        if (block->end) {
            queue_.pop();
            readOffset_ = 0;
            signal = true;
            endReached_ = true;
            // Frames written in this call are not played out yet: finish with the next call.
            if (filled == 0) {
                finishedToken_.store(token, std::memory_order_release);
            } else {
                finishPending_ = true;
            }
            break;
        }
        const int count = std::min(block->frames - readOffset_, frames - filled);
        for (int c = 0; c < channels; ++c) {
            // Channels past the second read the block's second plane.
            std::memcpy(planes[c] + filled, block->samples[std::min(c, 1)] + readOffset_, sizeof(float) * count);
        }
        readOffset_ += count;
        filled += count;
        if (readOffset_ == block->frames) {
            queue_.pop();
            readOffset_ = 0;
            signal = true;
        }
    }
    // Frames the queue could not supply are zeroed, so an underrun or the end plays as silence.
    for (int c = 0; c < channels; ++c) {
        std::fill(planes[c] + filled, planes[c] + frames, 0.0F);
    }
    // The first frames rendered for a token mark it as heard.
    if (renderedFrames_ == 0 && filled > 0) {
        heardToken_.store(token, std::memory_order_release);
        signal = true;
    }
    renderedFrames_ += static_cast<std::uint64_t>(filled);
    progress_.store(packProgress(token, renderedFrames_), std::memory_order_release);
    // The equalizer and tap see the buffer before volume is applied.
    equalizer_.process(planes, channels, frames);
    if (tap_) {
        tap_(AudioBuffer{planes, channels, frames, sampleRate_.load(std::memory_order_relaxed)});
    }
    OutputVolume::apply(planes, channels, frames, appliedVolume_);
    if (signal) {
        wake_.release();
    }
}

// Hands a token the audio thread set to the handler on the controlling thread, once.
void AudioPlayer::deliver(const std::atomic<std::uint64_t>& token, std::uint64_t& delivered,
                          const FinishedHandler& handler)
{
    const std::uint64_t value = token.load(std::memory_order_acquire);
    // Each new value is delivered once. If the token changes twice between checks, only the latest
    // value is delivered.
    if (value == delivered) {
        return;
    }
    delivered = value;
    // Queued, so the handler runs on context_'s thread rather than on the decoder thread.
    QMetaObject::invokeMethod(
        context_.get(),
        [&handler, value] {
            if (handler) {
                handler(value);
            }
        },
        Qt::QueuedConnection);
}

void AudioPlayer::decodeLoop()
{
    std::unique_ptr<AudioFile> file;
    std::uint64_t token = 0;
    std::uint64_t delivered = 0;
    std::uint64_t deliveredHeard = 0;
    // Starts ended, so nothing is decoded until a request brings a file.
    bool ended = true;
    while (true) {
        std::unique_ptr<AudioFile> replaced;
        std::optional<std::int64_t> startFrame;
        {
            const std::lock_guard guard(requestMutex_);
            if (quit_) {
                return;
            }
            if (request_) {
                replaced = std::move(file);
                file = std::move(request_->file);
                token = request_->token;
                ended = file == nullptr;
                startFrame = request_->startFrame;
                request_.reset();
            }
        }
        // The previous file is destroyed here, outside the lock.
        replaced.reset();
        // startFrame is set only when a request was taken, so each request seeks once.
        if (file && startFrame) {
            file->seek(*startFrame);
        }
        deliver(heardToken_, deliveredHeard, heard_);
        deliver(finishedToken_, delivered, finished_);
        // Decodes only while this token is still active, so a superseded file stops feeding the
        // queue before its replacement request is taken.
        if (!ended && token == activeToken_.load(std::memory_order_acquire)) {
            // When no block is writable, the loop waits until render pops one and releases wake_.
            if (BlockQueue::Block* block = queue_.writable()) {
                float* planes[2] = {block->samples[0], block->samples[1]};
                const int frames = file->read(planes, BlockQueue::blockFrames);
                block->token = token;
                block->frames = frames;
                // A read of zero frames is committed as an end block, which makes render report
                // the finish.
                block->end = frames == 0;
                queue_.commit();
                ended = frames == 0;
                // Goes straight back without waiting, so requests are checked and further blocks
                // are decoded until the queue fills or the file ends.
                continue;
            }
        }
        // Every change this loop waits for (a request, a block played, quitting) wakes it, so an idle
        // or paused player costs no wake-ups.
        wake_.acquire();
    }
}

} // namespace qf
