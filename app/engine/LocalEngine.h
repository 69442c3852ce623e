#pragma once

#include "app/engine/PlaybackEngine.h"
#include "app/engine/VisTap.h"
#include "core/PlaybackStatus.h"
#include "core/RepeatMode.h"
#include "core/Track.h"
#include "platform/audio/AudioPlayer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qf {

class AudioOutput;

// Plays runs of local audio files through the audio layer and its ten-band equalizer, keeping
// its own queue of the tracks after the current one. Every buffer that leaves the equalizer goes
// to the sample tap. A file played out to its end moves the queue on, or under repeat one plays
// again, and is reported through onSpontaneousChange. Main thread only.
class LocalEngine : public PlaybackEngine {
public:
    static constexpr std::array<float, EqualizerUnit::bandCount> bands = EqualizerUnit::frequencies;
    // The equalizer's range in dB, for bands and preamp alike.
    static constexpr float maxGain = 12;

    // The output defaults to the sound device; tests pass one that renders on demand.
    explicit LocalEngine(std::shared_ptr<AudioOutput> output = nullptr, VisTap& tap = VisTap::shared());

    QCoro::Task<EngineReport> perform(EngineCommand command) override;
    EngineReport report() const override;
    bool isAudible() const override;

    // Band i takes gains[i] for i below ten; missing gains leave their bands as they were. Then
    // the preamp. Values are clamped to ±maxGain, and one that is not a number counts as 0.
    // Takes effect at once, also while playing.
    void setEQ(const std::vector<float>& gains, float preamp);
    // Under repeat one a file played out to its end plays again from its start instead of
    // moving the queue on; the other modes move on. Next still moves on.
    void setRepeat(RepeatMode mode) { repeat_ = mode; }

private:
    void execute(const EngineCommand& command);
    void open(const Track& track, double seconds);
    void start();
    void advance();
    double elapsed() const;
    void segmentFinished(std::uint64_t token);

    VisTap& tap_;
    std::unique_ptr<AudioPlayer> player_;
    std::vector<Track> queue_;
    std::optional<Track> current_;
    PlaybackStatus status_ = PlaybackStatus::stopped;
    RepeatMode repeat_ = RepeatMode::off;
    std::uint64_t scheduleToken_ = 0;
    // Expires with the engine, so a command that waited for the decoder module finds out.
    std::shared_ptr<void> lifetime_ = std::make_shared<int>(0);
};

} // namespace qf
