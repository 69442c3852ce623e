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
// its own queue of the tracks after the current one and of those of the run played before it.
// Every buffer that leaves the equalizer goes to the sample tap. A file played out to its end
// moves the queue on, or under repeat one plays again, and is reported through
// onSpontaneousChange. A track reads loading until its first sound is heard, then playing, which
// is reported too. Main thread only.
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
    // moving the queue on; Next still moves on. Under repeat all the run goes round: after its
    // last track its first plays again, and Previous at its first track goes to its last.
    void setRepeat(RepeatMode mode) { repeat_ = mode; }
    // Tracks of the other kind follow this run: under repeat all it ends after its last track,
    // so that they can start, instead of going round.
    void setFollowed(bool followed) { followed_ = followed; }

private:
    void execute(const EngineCommand& command);
    void open(const Track& track, double seconds);
    // Opens another track at its start; it is not heard yet.
    void enter(const Track& track);
    void start();
    void advance();
    void stepBack(bool restart);
    bool goesRound() const;
    // The track advance() opens, if any.
    std::optional<Track> following() const;
    double elapsed() const;
    void segmentFinished(std::uint64_t token);
    void segmentHeard(std::uint64_t token);

    VisTap& tap_;
    std::unique_ptr<AudioPlayer> player_;
    std::vector<Track> queue_;
    // The tracks of this run played before the current one, oldest first.
    std::vector<Track> played_;
    std::optional<Track> current_;
    PlaybackStatus status_ = PlaybackStatus::stopped;
    // Sound of the current track has reached the output since it was entered.
    bool heard_ = false;
    RepeatMode repeat_ = RepeatMode::off;
    bool followed_ = false;
    std::uint64_t scheduleToken_ = 0;
    // Expires with the engine, so a command that waited for the decoder module finds out.
    std::shared_ptr<void> lifetime_ = std::make_shared<int>(0);
};

} // namespace qf
