// What the engine tells of the player: the report of where it stands, taken on request or after a
// burst of the player's notifications, the tracks it holds, tracks without audio named for the
// user, and the phases the last load took.
#include "app/engine/MusicKitEngine.h"

#include "app/data/MusicService.h"
#include "app/engine/PhaseClock.h"
#include "core/Dates.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace qf {

namespace {

using PlayerStatus = MusicPlayerState::PlaybackStatus;

// Wall-clock seconds since the Unix epoch, shifted by Dates::unixEpochOffset, as report dates are.
double now()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count() - Dates::unixEpochOffset;
}

// Seeking either way counts as playing; paused, interrupted and any status not listed count as
// paused.
PlaybackStatus reported(PlayerStatus status)
{
    switch (status) {
    case PlayerStatus::stopped:
        return PlaybackStatus::stopped;
    case PlayerStatus::playing:
    case PlayerStatus::seekingForward:
    case PlayerStatus::seekingBackward:
        return PlaybackStatus::playing;
    case PlayerStatus::paused:
    case PlayerStatus::interrupted:
        break;
    }
    return PlaybackStatus::paused;
}

// With stoppedPlaying set, the message goes on to say playback stopped after failuresInARow songs
// in a row could not be played.
std::string failureMessage(const ApplicationMusicPlayer::Failure& failure)
{
    std::string message = failure.title.toStdString() + " can't be played here: " + failure.reason.toStdString();
    if (failure.stoppedPlaying) {
        message += ". Playback stopped after " + std::to_string(ApplicationMusicPlayer::failuresInARow) +
                   " songs in a row could not be played";
    }
    return message;
}

// A function-local static: one map for every engine, made on first use and replaced whole by each
// publishPhases.
std::map<std::string, double>& phasesOfLastLoad()
{
    static std::map<std::string, double> phases;
    return phases;
}

} // namespace

const std::map<std::string, double>& MusicKitEngine::lastLoadPhases()
{
    return phasesOfLastLoad();
}

EngineReport MusicKitEngine::report() const
{
    EngineReport result;
    result.status = reported(player_.state().playbackStatus());
    // Playing is what the listener hears: until the preview sounds, the track is loading.
    if (result.status == PlaybackStatus::playing && player_.isWaitingForAudio()) {
        result.status = PlaybackStatus::loading;
    }
    // Without a current entry there is no current track and no length, but elapsed and date are
    // still filled in.
    if (const auto entry = player_.queue().currentEntry()) {
        result.current = track(*entry);
    }
    result.elapsed = player_.playbackTime();
    result.date = now();
    if (result.current) {
        result.length = player_.playbackDuration();
    }
    return result;
}

void MusicKitEngine::observe()
{
    if (observing_) {
        return;
    }
    observing_ = true;
    // A burst of notifications gives one check, 30 ms after its last one.
    const auto restart = [this] {
        const std::uint64_t notification = ++notifications_;
        schedule_(std::chrono::milliseconds(30), [this, notification] {
            if (notification == notifications_) {
                emitIfChanged();
            }
        });
    };
    connect(&player_.state(), &MusicPlayerState::changed, this, restart);
    connect(&player_.queue(), &MusicPlayerQueue::changed, this, restart);
    connect(&player_, &ApplicationMusicPlayer::playbackDurationChanged, this, restart);
    // The first sound is told at once: what the window says should not lag what is heard.
    connect(&player_, &ApplicationMusicPlayer::heard, this, &MusicKitEngine::emitIfChanged);
    // An entry that starts over is reported although its song and status stay: the time shown
    // would otherwise stand at its end.
    connect(&player_, &ApplicationMusicPlayer::startedOver, this, [this, restart] {
        startedOver_ = true;
        restart();
    });
    // Each failure raises failures_, which perform and loadCollection compare to tell whether the
    // player's status has the last word.
    connect(&player_, &ApplicationMusicPlayer::failed, this, [this](const ApplicationMusicPlayer::Failure& failure) {
        ++failures_;
        if (onFailure) {
            onFailure(Failure{failureMessage(failure), failure.stoppedPlaying});
        }
    });
}

void MusicKitEngine::emitIfChanged()
{
    EngineReport fresh = report();
    const auto refOf = [](const EngineReport& report) {
        return report.current ? std::optional<ItemRef>(report.current->ref()) : std::nullopt;
    };
    // The started-over flag is cleared by every check, whether or not this one reports.
    const bool startedOver = std::exchange(startedOver_, false);
    // Only status, current track reference and length are compared: a change in elapsed time or
    // date alone is never reported.
    if (!startedOver && lastReported_ && lastReported_->status == fresh.status &&
        refOf(*lastReported_) == refOf(fresh) && lastReported_->length == fresh.length) {
        return;
    }
    lastReported_ = fresh;
    if (onSpontaneousChange) {
        onSpontaneousChange(fresh);
    }
}

// An entry that is not a song gives no track. An unknown song is mapped through the service and
// cached in known_, which is why the map is mutable.
std::optional<Track> MusicKitEngine::track(const ApplicationMusicPlayer::Entry& entry) const
{
    const Song* song = std::get_if<Song>(&entry.item);
    if (song == nullptr) {
        return std::nullopt;
    }
    if (auto found = known_.find(song->id.rawValue); found != known_.end()) {
        return found->second;
    }
    Track mapped = MusicService::track(*song, song->isLibrary);
    known_.insert_or_assign(song->id.rawValue, mapped);
    return mapped;
}

std::vector<Track> MusicKitEngine::upNextTracks() const
{
    std::vector<Track> result;
    const auto current = player_.queue().currentEntry();
    if (!current) {
        return result;
    }
    const auto& all = player_.queue().entries();
    // The current entry is found in the queue by its id; if it is not there, the up-next list is
    // empty.
    auto found = std::find_if(all.begin(), all.end(), [&](const auto& entry) { return entry.id == current->id; });
    if (found == all.end()) {
        return result;
    }
    for (++found; found != all.end(); ++found) {
        // Entries that are not songs are left out of the list.
        if (auto mapped = track(*found)) {
            result.push_back(std::move(*mapped));
        }
    }
    return result;
}

// Unlike upNextTracks, every entry is listed, songs or not, and a current entry not found in the
// queue lists the queue from its start.
std::vector<QString> MusicKitEngine::queuedTitles() const
{
    const auto& all = player_.queue().entries();
    auto first = all.begin();
    if (const auto current = player_.queue().currentEntry()) {
        const auto found =
            std::find_if(all.begin(), all.end(), [&](const auto& entry) { return entry.id == current->id; });
        if (found != all.end()) {
            first = found + 1;
        }
    }
    std::vector<QString> titles;
    for (auto entry = first; entry != all.end(); ++entry) {
        titles.push_back(entry->title);
    }
    return titles;
}

// Replaces the previous load's phases only here, so a load that failed or was overtaken leaves
// them as they were.
void MusicKitEngine::publishPhases(const PhaseClock& clock, bool prepared)
{
    std::map<std::string, double> phases = clock.phases();
    if (prepared) {
        phases["prepared"] = 1;
    }
    phasesOfLastLoad() = std::move(phases);
}

} // namespace qf
