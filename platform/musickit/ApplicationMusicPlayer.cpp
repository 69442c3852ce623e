// The queue and its timeline: what plays, from where and for how long, and the transport that
// moves through it.
#include "platform/musickit/ApplicationMusicPlayer.h"

#include "platform/audio/AudioBackendLoader.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/musickit/Deadline.h"
#include "platform/musickit/SteadyPlayerClock.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace qf {

namespace {

using Status = MusicPlayerState::PlaybackStatus;
using Repeat = MusicPlayerState::RepeatMode;

// Only songs and music videos count as tracks. Any other queue item, such as a collection, yields
// nullopt, and setQueue and prepareToPlay use that to tell which items still need loading.
std::optional<MusicTrack> asTrack(const ApplicationMusicPlayer::QueueItem& item)
{
    if (const auto* song = std::get_if<Song>(&item)) {
        return *song;
    }
    if (const auto* video = std::get_if<MusicVideo>(&item)) {
        return *video;
    }
    return std::nullopt;
}

} // namespace

// Without a clock in the options a SteadyPlayerClock is used. random_ is seeded from the options,
// and every shuffle in this file draws on it.
ApplicationMusicPlayer::ApplicationMusicPlayer(Options options, QObject* parent)
    : QObject(parent), state_(*this), queue_(*this),
      clock_(options.clock ? std::move(options.clock) : std::make_shared<SteadyPlayerClock>()),
      audioOutput_(std::move(options.audioOutput)), catalog_(std::move(options.catalogClient)),
      silentWithoutPreview_(options.silentWithoutPreview), containerLoader_(std::move(options.containerLoader)),
      containerLoadLimit_(options.containerLoadLimit), random_(options.seed)
{}

ApplicationMusicPlayer::~ApplicationMusicPlayer()
{
    // The pending end-of-entry wake captures this, so it is cancelled before the player goes away.
    clock_->cancelWake();
    stopPreview();
}

ApplicationMusicPlayer& ApplicationMusicPlayer::shared()
{
    // Owned by the application object, so it goes before Qt's own teardown.
    static auto* player = new ApplicationMusicPlayer(Options{}, QCoreApplication::instance());
    return *player;
}

void ApplicationMusicPlayer::setQueue(std::vector<QueueItem> items, std::optional<MusicItemID> startingAt)
{
    // Bumping the generation makes a prepareToPlay still awaiting a container load drop its
    // result. The caches built for the old queue are cleared with it.
    ++queueGeneration_;
    clock_->cancelWake();
    stopPreview();
    catalogPreviews_.clear();
    catalogLookups_.clear();
    catalogLookupsFailed_.clear();
    failures_ = 0;
    startingAt_ = std::move(startingAt);
    pending_.clear();
    bool holdsCollections = std::any_of(items.begin(), items.end(), [](const auto& item) { return !asTrack(item); });
    // Any non-track item holds the whole queue in pending_ with no current entry until
    // prepareToPlay loads it. A queue of tracks only becomes entries at once.
    if (holdsCollections) {
        pending_ = std::move(items);
        queue_.entries_.clear();
        queue_.current_.reset();
    } else {
        std::vector<MusicTrack> tracks;
        for (const auto& item : items) {
            tracks.push_back(*asTrack(item));
        }
        makeEntries(tracks);
    }
    // Stopped before startCurrent, so a preview that fails immediately raises nothing until play.
    state_.setPlaybackStatus(Status::stopped);
    startCurrent(clock_->now());
    emit queue_.changed();
}

// An open preview reports the audio layer's position unclamped. Otherwise the time is the anchor
// plus clock time elapsed since the anchor date while playing, clamped to the song duration.
// Example: anchored at 10 s on date 100, playing, now 103.5 and duration 12 gives 12 rather than
// 13.5.
double ApplicationMusicPlayer::playbackTime() const
{
    const Entry* entry = current();
    if (entry == nullptr) {
        return 0;
    }
    if (preview_) {
        return preview_->token ? audio_->position() : anchorTime_;
    }
    double time = anchorTime_;
    if (state_.playbackStatus() == Status::playing) {
        time += clock_->now() - anchorDate_;
    }
    return std::clamp(time, 0.0, duration(*entry));
}

// Only previews report a duration. It is zero until the preview's audio is open, then the audio
// layer's value, or zero when that has none.
std::optional<double> ApplicationMusicPlayer::playbackDuration() const
{
    if (current() == nullptr || !preview_) {
        return std::nullopt;
    }
    if (!preview_->token) {
        return 0.0;
    }
    return audio_->duration().value_or(0);
}

bool ApplicationMusicPlayer::isAudible() const
{
    // True only once the audio layer has played frames of an open preview.
    return current() != nullptr && preview_ && preview_->token && audio_->framesPlayed() > 0;
}

bool ApplicationMusicPlayer::isWaitingForAudio() const
{
    // Playing, with a preview that has neither failed nor been heard yet.
    return state_.playbackStatus() == Status::playing && current() != nullptr && preview_ && !preview_->failure &&
           !preview_->heard;
}

void ApplicationMusicPlayer::setPlaybackTime(double seconds)
{
    const Entry* entry = current();
    if (entry == nullptr) {
        return;
    }
    // Non-finite or negative input becomes 0.
    double time = std::max(std::isfinite(seconds) ? seconds : 0.0, 0.0);
    // A preview may run longer or shorter than the song; the audio layer ends a seek past its end.
    moveTo(preview_ ? time : std::min(time, duration(*entry)), clock_->now());
}

// Loads pending collections in order and splices their tracks in place of each collection. Then it
// readies the preview and moves a stopped player that has a current entry to paused. The QPointer
// and the generation taken before the awaits detect a destroyed player or a replaced queue, and
// either one ends the task quietly.
QCoro::Task<void> ApplicationMusicPlayer::prepareToPlay()
{
    QPointer<ApplicationMusicPlayer> self(this);
    if (!pending_.empty()) {
        if (!containerLoader_) {
            throw Error("This collection cannot be played.");
        }
        std::uint64_t generation = queueGeneration_;
        std::vector<QueueItem> items = pending_;
        std::vector<MusicTrack> tracks;
        for (const QueueItem& item : items) {
            if (auto track = asTrack(item)) {
                tracks.push_back(std::move(*track));
                continue;
            }
            // Each collection gets containerLoadLimit_. A result that tests false is reported as a
            // timeout and ends the whole load.
            auto loaded = co_await awaitWithin(containerLoader_(item), containerLoadLimit_);
            if (!self || generation != queueGeneration_) {
                co_return;
            }
            if (!loaded) {
                throw Error("The collection could not be loaded in time.");
            }
            tracks.insert(tracks.end(), loaded->begin(), loaded->end());
        }
        // Another prepareToPlay running meanwhile may already have built the entries, and then
        // nothing is rebuilt.
        if (pending_.empty()) {
            co_return;
        }
        pending_.clear();
        makeEntries(tracks);
        startCurrent(clock_->now());
        emit queue_.changed();
    }
    co_await readyPreview();
    if (!self) {
        co_return;
    }
    if (current() != nullptr && state_.playbackStatus() == Status::stopped) {
        state_.setPlaybackStatus(Status::paused);
    }
}

QCoro::Task<void> ApplicationMusicPlayer::play()
{
    QPointer<ApplicationMusicPlayer> self(this);
    // Pending collections load first. Without a current entry, play starts from the first entry.
    if (!pending_.empty()) {
        co_await prepareToPlay();
        if (!self) {
            co_return;
        }
    }
    if (current() == nullptr) {
        if (queue_.entries_.empty()) {
            throw Error("There is nothing to play.");
        }
        enterEntry(0, clock_->now());
    }
    if (state_.playbackStatus() == Status::playing) {
        co_return;
    }
    if (preview_ && preview_->failure) {
        // What failed before is tried again: a download may succeed this time.
        startCurrent(clock_->now());
    }
    // Re-anchoring at now before the status turns to playing keeps the paused interval out of the
    // position, because playbackTime adds elapsed time only while playing.
    anchor(playbackTime(), clock_->now());
    state_.setPlaybackStatus(Status::playing);
    // If the retry failed as well, the failure is raised while playing, and neither audio nor an
    // end wake is set.
    if (preview_ && preview_->failure) {
        raiseFailure();
        co_return;
    }
    if (preview_ && preview_->token) {
        startAudio();
    } else if (preview_) {
        // Whatever the preview still waits for, the audio module loads meanwhile.
        AudioBackendLoader::loadInBackground();
        // openPreview is called only for a preview flagged as waiting.
        if (preview_->waiting) {
            openPreview();
        }
    }
    // A wake is set only when there is no preview, so a song without one still advances on the
    // clock.
    scheduleEnd();
}

void ApplicationMusicPlayer::pause()
{
    if (current() == nullptr || state_.playbackStatus() == Status::paused) {
        return;
    }
    // The position is frozen at now before the status changes. This also applies when pausing from
    // stopped with a current entry.
    anchor(playbackTime(), clock_->now());
    clock_->cancelWake();
    if (preview_ && preview_->token) {
        audio_->pause();
    }
    state_.setPlaybackStatus(Status::paused);
}

QCoro::Task<void> ApplicationMusicPlayer::skipToNextEntry()
{
    if (!queue_.current_) {
        co_return;
    }
    enterNextEntry();
}

// The entry after the current one, wrapping round when the whole queue repeats.
void ApplicationMusicPlayer::enterNextEntry()
{
    const std::size_t next = *queue_.current_ + 1;
    if (next < queue_.entries_.size()) {
        enterEntry(next, clock_->now());
    } else if (state_.repeatMode() == Repeat::all) {
        enterEntry(0, clock_->now());
    } else {
        // Past the end without repeat-all, the queue runs out.
        runOut();
    }
}

QCoro::Task<void> ApplicationMusicPlayer::skipToPreviousEntry()
{
    if (!queue_.current_) {
        co_return;
    }
    std::size_t index = *queue_.current_;
    // At the first entry, repeat-all wraps to the last entry; otherwise the first entry restarts.
    if (index > 0) {
        enterEntry(index - 1, clock_->now());
    } else if (state_.repeatMode() == Repeat::all) {
        enterEntry(queue_.entries_.size() - 1, clock_->now());
    } else {
        restartCurrentEntry();
    }
}

void ApplicationMusicPlayer::restartCurrentEntry()
{
    if (current() == nullptr) {
        return;
    }
    moveTo(0, clock_->now());
}

double ApplicationMusicPlayer::duration(const Entry& entry) const
{
    // Only songs carry a duration, and a missing or negative one reads as 0. Anything else lasts 0
    // s on the clock, so without a preview its end wake is due as soon as it plays.
    if (const auto* song = std::get_if<Song>(&entry.item)) {
        return std::max(0.0, song->duration.value_or(0));
    }
    return 0;
}

const ApplicationMusicPlayer::Entry* ApplicationMusicPlayer::current() const
{
    // Whenever current_ is set, it is taken to index into entries_.
    return queue_.current_ ? &queue_.entries_[*queue_.current_] : nullptr;
}

void ApplicationMusicPlayer::shuffleAfterCurrent()
{
    const auto& index = queue_.current_;
    // Only the entries after the current one are shuffled, or all of them with no current entry.
    // Example: five entries with current 1 shuffle indices 2 to 4. Fewer than two entries leaves
    // the order alone and emits nothing.
    auto begin = queue_.entries_.begin() + static_cast<std::ptrdiff_t>(index ? *index + 1 : 0);
    if (queue_.entries_.end() - begin < 2) {
        return;
    }
    std::shuffle(begin, queue_.entries_.end(), random_);
    emit queue_.changed();
}

void ApplicationMusicPlayer::makeEntries(const std::vector<MusicTrack>& tracks)
{
    auto& entries = queue_.entries_;
    entries.clear();
    for (const auto& track : tracks) {
        entries.emplace_back(track);
    }
    queue_.current_.reset();
    if (entries.empty()) {
        return;
    }
    // Preview lookups start for every new entry before the start is chosen.
    lookUpCatalogPreviews(entries);
    // The first entry whose id equals startingAt_ wins, so with duplicate ids the earliest one is
    // chosen. Without a match the queue starts at 0.
    auto start = std::find_if(entries.begin(), entries.end(), [this](const Entry& entry) {
        return startingAt_ && std::visit([](const auto& item) { return item.id; }, entry.item) == *startingAt_;
    });
    bool found = start != entries.end();
    if (state_.shuffleMode() == State::ShuffleMode::songs) {
        // Shuffled, the chosen item still plays first.
        if (found) {
            // Example: ids A B C D starting at C become C B A D, and then only B A D are shuffled,
            // so current is 0.
            std::iter_swap(entries.begin(), start);
        }
        std::shuffle(entries.begin() + (found ? 1 : 0), entries.end(), random_);
        queue_.current_ = 0;
    } else {
        queue_.current_ = found ? static_cast<std::size_t>(start - entries.begin()) : 0;
    }
}

// Restarts the current entry at 0 s from date: the old preview stops, a new one begins, and the
// end wake is reset. An immediate preview failure is raised only while playing; otherwise play
// retries it later.
void ApplicationMusicPlayer::startCurrent(double date)
{
    stopPreview();
    anchor(0, date);
    beginPreview();
    scheduleEnd();
    if (preview_ && preview_->failure && state_.playbackStatus() == Status::playing) {
        raiseFailure();
    }
}

void ApplicationMusicPlayer::enterEntry(std::size_t index, double date)
{
    queue_.current_ = index;
    startCurrent(date);
    emit queue_.changed();
}

void ApplicationMusicPlayer::moveTo(double time, double date)
{
    anchor(time, date);
    if (preview_ && preview_->token) {
        // The token becomes whatever the seek returns, and every later check of preview_->token
        // sees that value. Audio restarts only while playing.
        preview_->token = audio_->seek(time);
        if (state_.playbackStatus() == Status::playing) {
            startAudio();
        }
    }
    scheduleEnd();
}

// No current entry, position 0 and stopped status. The entries remain, so play starts again from
// the first.
void ApplicationMusicPlayer::runOut()
{
    clock_->cancelWake();
    stopPreview();
    queue_.current_.reset();
    anchor(0, clock_->now());
    state_.setPlaybackStatus(Status::stopped);
    emit queue_.changed();
}

// Means time seconds into the entry at clock date; playbackTime extrapolates from this pair.
void ApplicationMusicPlayer::anchor(double time, double date)
{
    anchorTime_ = time;
    anchorDate_ = date;
}

void ApplicationMusicPlayer::scheduleEnd()
{
    // An earlier wake is cancelled first, so at most one end is pending from here.
    clock_->cancelWake();
    const Entry* entry = current();
    if (entry == nullptr || preview_ || state_.playbackStatus() != Status::playing) {
        return;
    }
    // Example: a 200 s song anchored at 50 s on date 1000 wakes at 1150.
    double end = anchorDate_ + std::max(0.0, duration(*entry) - anchorTime_);
    clock_->wakeAt(end, [this, end] { entryEnded(end); });
}

// date is the scheduled end, not the current time, so the next entry anchors exactly where the
// last ended even if the wake fires late.
void ApplicationMusicPlayer::entryEnded(double date)
{
    if (!queue_.current_) {
        return;
    }
    std::size_t index = *queue_.current_;
    if (state_.repeatMode() == Repeat::one) {
        moveTo(0, date);
        emit startedOver();
    } else if (index + 1 < queue_.entries_.size()) {
        enterEntry(index + 1, date);
    } else if (state_.repeatMode() == Repeat::all) {
        enterEntry(0, date);
        // At the last entry, index 0 means the queue has a single entry, so wrapping restarts the
        // same entry.
        if (index == 0) {
            emit startedOver();
        }
    } else {
        runOut();
    }
}

// Replaces the half-open range [first, last). A current entry after the range shifts by added
// minus removed. A current entry inside the range gives way to whatever now sits at first, which
// starts over; if nothing sits there, the queue runs out. Example: current 5, replacing [1,3) with
// one entry gives current 4.
void ApplicationMusicPlayer::replaceEntries(qsizetype first, qsizetype last, std::vector<Entry> replacement)
{
    auto& entries = queue_.entries_;
    auto size = static_cast<qsizetype>(entries.size());
    // first == last inserts without removing, and last == size appends.
    if (first < 0 || first > last || last > size) {
        throw std::out_of_range("The range lies outside the queue.");
    }
    lookUpCatalogPreviews(replacement);
    auto removed = static_cast<std::size_t>(last - first);
    auto added = replacement.size();
    entries.erase(entries.begin() + first, entries.begin() + last);
    entries.insert(entries.begin() + first, std::make_move_iterator(replacement.begin()),
                   std::make_move_iterator(replacement.end()));
    auto current = queue_.current_;
    auto start = static_cast<std::size_t>(first);
    if (current && *current >= start + removed) {
        queue_.current_ = *current + added - removed;
    } else if (current && *current >= start) {
        if (start < entries.size()) {
            enterEntry(start, clock_->now());
        } else {
            runOut();
        }
        // enterEntry and runOut have already emitted changed.
        return;
    }
    emit queue_.changed();
}

// While collections are pending, new tracks join pending_ after them. Otherwise they become
// entries, and only the new ones get preview lookups. The current entry stays as it is, so
// appending to a queue that has run out starts nothing.
void ApplicationMusicPlayer::appendEntries(std::vector<MusicTrack> tracks)
{
    if (tracks.empty()) {
        return;
    }
    if (!pending_.empty()) {
        for (auto& track : tracks) {
            std::visit([this](auto& item) { pending_.emplace_back(std::move(item)); }, track);
        }
        return;
    }
    const std::size_t first = queue_.entries_.size();
    for (auto& track : tracks) {
        queue_.entries_.emplace_back(std::move(track));
    }
    lookUpCatalogPreviews(std::span<const Entry>(queue_.entries_).subspan(first));
    emit queue_.changed();
}

} // namespace qf
