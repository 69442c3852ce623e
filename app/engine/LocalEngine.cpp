#include "app/engine/LocalEngine.h"

#include "app/engine/MusicKitEngine.h"
#include "core/Dates.h"
#include "platform/audio/AudioBackendLoader.h"

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <type_traits>

namespace qf {

namespace {

double now()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count() - Dates::unixEpochOffset;
}

} // namespace

LocalEngine::LocalEngine(std::shared_ptr<AudioOutput> output, VisTap& tap)
    : tap_(tap),
      player_(std::make_unique<AudioPlayer>(std::move(output), [&tap](const AudioBuffer& buffer) { tap.push(buffer); }))
{
    // The player delivers on this thread and dies with the engine, so a late completion finds
    // either this engine or nothing.
    player_->setFinishedHandler([this](std::uint64_t token) { segmentFinished(token); });
    player_->setHeardHandler([this](std::uint64_t token) { segmentHeard(token); });
}

void LocalEngine::setEQ(const std::vector<float>& gains, float preamp)
{
    // Whatever the caller holds, the filters only ever see the panel's range.
    const auto withinRange = [](float decibels) {
        return std::isfinite(decibels) ? std::clamp(decibels, -maxGain, maxGain) : 0.0F;
    };
    EqualizerUnit& eq = player_->equalizer();
    const auto count = std::min<std::size_t>(gains.size(), EqualizerUnit::bandCount);
    for (std::size_t i = 0; i < count; ++i) {
        eq.setGain(static_cast<int>(i), withinRange(gains[i]));
    }
    eq.setGlobalGain(withinRange(preamp));
}

QCoro::Task<EngineReport> LocalEngine::perform(EngineCommand command)
{
    // The decoder module loads off this thread: it takes a noticeable moment the first time.
    if (std::holds_alternative<EngineCommand::Load>(command.value) && !AudioBackendLoader::isLoaded()) {
        const std::weak_ptr<void> alive = lifetime_;
        co_await AudioBackendLoader::loadInBackground();
        if (alive.expired()) {
            co_return EngineReport{};
        }
    }
    execute(command);
    co_return report();
}

EngineReport LocalEngine::report() const
{
    // Playing is what the listener hears: until the track sounds, it is loading.
    const PlaybackStatus status = status_ == PlaybackStatus::playing && !heard_ ? PlaybackStatus::loading : status_;
    EngineReport report{status, current_, elapsed(), std::nullopt, now()};
    // The file may run longer or shorter than the song it stands in for: what plays is the file,
    // so its length is what is heard, unless the two differ by less than a second (encoders pad).
    const std::optional<double> fileLength = player_->duration();
    if (current_ && fileLength && std::abs(*fileLength - current_->duration()) >= 1) {
        report.length = *fileLength;
    }
    return report;
}

void LocalEngine::execute(const EngineCommand& command)
{
    std::visit(
        [this](const auto& c) {
            using Case = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<Case, EngineCommand::Load>) {
                queue_ = c.upNext;
                played_.clear();
                enter(c.current);
                if (c.play) {
                    start();
                } else {
                    status_ = PlaybackStatus::paused;
                }
            } else if constexpr (std::is_same_v<Case, EngineCommand::LoadCollection>) {
                throw MusicKitEngine::EngineError::unavailable("That collection");
            } else if constexpr (std::is_same_v<Case, EngineCommand::Previous>) {
                if (current_) {
                    stepBack(c.restart);
                }
            } else if constexpr (std::is_same_v<Case, EngineCommand::Seek>) {
                if (current_) {
                    const bool wasPlaying = status_ == PlaybackStatus::playing;
                    open(*current_, c.seconds);
                    if (wasPlaying) {
                        start();
                    }
                }
            } else if constexpr (std::is_same_v<Case, EngineCommand::SyncUpNext>) {
                queue_ = c.tracks;
            } else if constexpr (std::is_same_v<Case, EngineCommand::Resume>) {
                start();
            } else if constexpr (std::is_same_v<Case, EngineCommand::Pause>) {
                player_->pause();
                status_ = PlaybackStatus::paused;
            } else if constexpr (std::is_same_v<Case, EngineCommand::Next>) {
                advance();
            } else {
                static_assert(std::is_same_v<Case, EngineCommand::SetRepeat>);
                setRepeat(c.mode);
            }
        },
        command.value);
}

void LocalEngine::open(const Track& track, double seconds)
{
    const Url* url = track.ref().localUrl();
    if (url == nullptr) {
        throw MusicKitEngine::EngineError::unavailable(std::string(track.title()));
    }
    // A seek at or past the end opens an empty segment, which finishes as soon as it plays.
    scheduleToken_ = player_->open(url->localPath().value_or(url->relative()), seconds);
    current_ = track;
    tap_.clear();
}

void LocalEngine::enter(const Track& track)
{
    open(track, 0);
    heard_ = false;
}

void LocalEngine::start()
{
    // With nothing loaded there is nothing to play: the status stays as it is.
    if (!current_) {
        return;
    }
    player_->play();
    status_ = PlaybackStatus::playing;
}

bool LocalEngine::goesRound() const
{
    return repeat_ == RepeatMode::all && !followed_;
}

std::optional<Track> LocalEngine::following() const
{
    if (!queue_.empty()) {
        return queue_.front();
    }
    if (goesRound() && current_) {
        return played_.empty() ? current_ : played_.front();
    }
    return std::nullopt;
}

void LocalEngine::advance()
{
    const std::optional<Track> next = following();
    if (!next) {
        player_->stop();
        status_ = PlaybackStatus::stopped;
        current_.reset();
        played_.clear();
        return;
    }
    const bool wasPlaying = status_ == PlaybackStatus::playing;
    const Track left = *current_;
    if (!queue_.empty()) {
        // A file that cannot be opened leaves the queue all the same.
        queue_.erase(queue_.begin());
        enter(*next);
        played_.push_back(left);
    } else if (played_.empty()) {
        // A run of one track going round plays it again.
        open(left, 0);
    } else {
        // Round again: the run stands as it did at its start.
        enter(*next);
        queue_.assign(played_.begin() + 1, played_.end());
        queue_.push_back(left);
        played_.clear();
    }
    if (wasPlaying) {
        start();
    }
}

// Mirrors the music engine's player: back to the track played before, or under repeat all from
// the run's first track to its last; otherwise the current track starts over.
void LocalEngine::stepBack(bool restart)
{
    const bool wasPlaying = status_ == PlaybackStatus::playing;
    const Track left = *current_;
    if (!restart && !played_.empty()) {
        enter(played_.back());
        played_.pop_back();
        queue_.insert(queue_.begin(), left);
    } else if (!restart && goesRound() && !queue_.empty()) {
        enter(queue_.back());
        played_.push_back(left);
        played_.insert(played_.end(), queue_.begin(), queue_.end() - 1);
        queue_.clear();
    } else {
        open(left, 0);
    }
    if (wasPlaying) {
        start();
    }
}

bool LocalEngine::isAudible() const
{
    return current_ && player_->framesPlayed() > 0;
}

double LocalEngine::elapsed() const
{
    return player_->position();
}

void LocalEngine::segmentFinished(std::uint64_t token)
{
    if (token != scheduleToken_ || status_ != PlaybackStatus::playing) {
        return;
    }
    // Under repeat one the file plays again from its start; otherwise the queue moves on.
    const bool again = repeat_ == RepeatMode::one && current_;
    const std::optional<Track> next = again ? current_ : following();
    try {
        if (again) {
            open(*current_, 0);
            start();
        } else {
            advance();
        }
    } catch (const std::exception& error) {
        player_->pause();
        status_ = PlaybackStatus::stopped;
        if (onFailure && next) {
            onFailure(Failure{std::string(next->title()) + " can't be played: " + error.what(), true});
        }
    }
    if (onSpontaneousChange) {
        onSpontaneousChange(report());
    }
}

void LocalEngine::segmentHeard(std::uint64_t token)
{
    if (token != scheduleToken_ || heard_) {
        return;
    }
    heard_ = true;
    // The first sound is told at once: what the window says should not lag what is heard.
    if (status_ == PlaybackStatus::playing && onSpontaneousChange) {
        onSpontaneousChange(report());
    }
}

} // namespace qf
