#pragma once

// AudioPlayer plays one local audio file at a time through a ten-band equalizer to an output.
//
//   auto player = std::make_unique<AudioPlayer>();          // the sound device (SDL2)
//   AudioPlayer player(std::make_shared<ManualAudioOutput>()); // or rendered on demand, for tests
//   player.setFinishedHandler([](std::uint64_t token) { ... });
//   player.setHeardHandler([](std::uint64_t token) { ... });
//   std::uint64_t token = player.open("file:///music/a.flac", 0.0); // throws AudioError; halted
//   player.play();             // starts or resumes; throws AudioError when the output cannot open
//   player.pause();            // halts, letting the sound device go; position() stays where playback halted
//   token = player.seek(42.0); // same file from 42 s; keeps playing or halted
//   player.position();         // seconds of the file actually rendered to the output
//   player.stop();             // halts as pause() does and forgets the segment; position() is 0
//
// Every open() and seek() starts a new segment with a new token. The finished handler runs on the
// thread that created the player, once the last frames of a segment have been rendered, with that
// segment's token; a handler call for a token that is no longer the newest is stale. The heard
// handler runs the same way once the first frames of a segment have reached the output. A seek at or
// past the end finishes the segment as soon as the player plays. The player and its handler
// belong to the thread that created it; decoding runs ahead on a thread of its own, and the audio
// thread never allocates, locks, frees or blocks.

#include "platform/audio/AudioBuffer.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/BlockQueue.h"
#include "platform/audio/EqualizerUnit.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <thread>

class QObject;

namespace qf {

class AudioFile;

class AudioPlayer : private AudioSource {
public:
    using FinishedHandler = std::function<void(std::uint64_t token)>;

    // `tap` sees every buffer that leaves the equalizer, on the audio thread, before the output
    // volume scales it.
    explicit AudioPlayer(std::shared_ptr<AudioOutput> output = nullptr, AudioTap tap = {});
    ~AudioPlayer() override;
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    void setFinishedHandler(FinishedHandler handler);
    void setHeardHandler(FinishedHandler handler);

    // Opens `location` (a file: URL or absolute path) at `seconds`, halted. On failure nothing
    // changes. The output is left alone: a file opened ahead of playing holds no sound device.
    std::uint64_t open(const std::string& location, double seconds);
    // Re-opens the current file at `seconds`, playing on when it was playing; 0 without a file.
    std::uint64_t seek(double seconds);
    // Opens the output at the file's format when it runs at another one or not at all, and
    // starts it. Throws AudioError when the output cannot open; nothing plays then.
    void play();
    void pause();
    void stop();

    bool isPlaying() const;
    double position() const;
    // Frames of the current segment that the output has taken; 0 after every open() and seek().
    std::uint64_t framesPlayed() const;
    std::uint64_t token() const { return activeToken_.load(std::memory_order_relaxed); }
    // The format of the open file, which the output runs at once playing.
    std::optional<AudioFormat> format() const { return format_; }
    // The length in seconds of the open file, when it declares one.
    std::optional<double> duration() const { return duration_; }
    EqualizerUnit& equalizer() { return equalizer_; }

private:
    struct Request {
        std::unique_ptr<AudioFile> file;
        std::uint64_t token = 0;
        std::int64_t startFrame = 0;
    };

    void render(float* const* planes, int channels, int frames) noexcept override;
    void decodeLoop();
    void deliver(const std::atomic<std::uint64_t>& token, std::uint64_t& delivered, const FinishedHandler& handler);
    void request(Request next);

    std::shared_ptr<AudioOutput> output_;
    AudioTap tap_;
    EqualizerUnit equalizer_;
    BlockQueue queue_;
    std::unique_ptr<QObject> context_;
    FinishedHandler finished_;
    FinishedHandler heard_;

    // Owned by the controlling thread.
    std::optional<std::string> location_;
    std::optional<AudioFormat> format_;
    std::optional<double> duration_;
    // The format the output was opened at; none while it is not open.
    std::optional<AudioFormat> outputFormat_;
    double segmentStart_ = 0;
    std::uint64_t nextToken_ = 0;

    // Shared between threads.
    std::atomic<std::uint64_t> activeToken_{0};
    std::atomic<std::uint64_t> progress_{0}; // low 16 bits of the token above 48 bits of frames
    std::atomic<std::uint64_t> finishedToken_{0};
    std::atomic<std::uint64_t> heardToken_{0};
    std::atomic<double> sampleRate_{44100};
    std::counting_semaphore<> wake_{0};
    std::mutex requestMutex_;
    std::optional<Request> request_;
    bool quit_ = false;

    // Owned by the audio thread.
    std::uint64_t renderToken_ = 0;
    std::uint64_t renderedFrames_ = 0;
    int readOffset_ = 0;
    bool endReached_ = false;
    bool finishPending_ = false;
    float appliedVolume_ = 1.0F;

    std::thread decoder_;
};

} // namespace qf
