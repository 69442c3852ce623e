#include "app/engine/MusicKitEngine.h"

#include "app/data/MusicService.h"
#include "app/engine/PhaseClock.h"
#include "core/Dates.h"
#include "platform/musickit/Deadline.h"

#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <utility>

namespace qf {

namespace {

using PlayerStatus = MusicPlayerState::PlaybackStatus;

const std::string resolvePhase = "resolve";
const std::string queuePhase = "queue";
const std::string preparePhase = "prepare";
const std::string playPhase = "play";

double now()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count() - Dates::unixEpochOffset;
}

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

MusicPlayerState::RepeatMode playerRepeat(RepeatMode mode)
{
    switch (mode) {
    case RepeatMode::off:
        break;
    case RepeatMode::all:
        return MusicPlayerState::RepeatMode::all;
    case RepeatMode::one:
        return MusicPlayerState::RepeatMode::one;
    }
    return MusicPlayerState::RepeatMode::none;
}

std::vector<ItemRef> refs(const Track& current, const std::vector<Track>& tracks)
{
    std::vector<ItemRef> result{current.ref()};
    for (const Track& track : tracks) {
        result.push_back(track.ref());
    }
    return result;
}

std::vector<Track> headOf(const std::vector<Track>& tracks)
{
    const auto count = std::min(MusicKitEngine::headSize, tracks.size());
    return std::vector<Track>(tracks.begin(), tracks.begin() + static_cast<std::ptrdiff_t>(count));
}

QCoro::Task<bool> completion(QCoro::Task<> operation)
{
    co_await std::move(operation);
    co_return true;
}

ApplicationMusicPlayer::QueueItem queueItem(const QueueSource& source)
{
    return std::visit([](const auto& item) { return ApplicationMusicPlayer::QueueItem(item); }, source);
}

QCoro::Task<std::vector<MusicTrack>> containerTracks(std::weak_ptr<MusicService> weakService,
                                                     ApplicationMusicPlayer::QueueItem item)
{
    std::optional<Collection> collection;
    if (const auto* album = std::get_if<Album>(&item)) {
        collection = MusicService::collection(*album, album->isLibrary);
    } else if (const auto* playlist = std::get_if<Playlist>(&item)) {
        collection = MusicService::collection(*playlist, playlist->isLibrary);
    }
    std::shared_ptr<MusicService> service = weakService.lock();
    std::vector<MusicTrack> songs;
    if (!collection || !service) {
        co_return songs;
    }
    std::vector<Track> tracks = co_await service->tracks(std::move(*collection));
    std::vector<std::pair<Track, Song>> resolved = co_await service->songs(std::move(tracks));
    for (auto& pair : resolved) {
        songs.emplace_back(std::move(pair.second));
    }
    co_return songs;
}

std::string failureMessage(const ApplicationMusicPlayer::Failure& failure)
{
    std::string message = failure.title.toStdString() + " can't be played here: " + failure.reason.toStdString();
    if (failure.stoppedPlaying) {
        message += ". Playback stopped after " + std::to_string(ApplicationMusicPlayer::failuresInARow) +
                   " songs in a row could not be played";
    }
    return message;
}

std::map<std::string, double>& phasesOfLastLoad()
{
    static std::map<std::string, double> phases;
    return phases;
}

} // namespace

MusicKitEngine::MusicKitEngine(std::shared_ptr<MusicService> service) : MusicKitEngine(std::move(service), Options{})
{
    // The shared player lists the songs of whole collections through our service.
    player_.setContainerLoader(containerLoader(service_));
}

ApplicationMusicPlayer::ContainerLoader MusicKitEngine::containerLoader(std::weak_ptr<MusicService> service)
{
    return [service = std::move(service)](ApplicationMusicPlayer::QueueItem item) {
        return containerTracks(service, std::move(item));
    };
}

MusicKitEngine::MusicKitEngine(std::shared_ptr<MusicService> service, Options options)
    : service_(std::move(service)), player_(options.player ? *options.player : ApplicationMusicPlayer::shared()),
      playerLimit_(options.playerLimit), signposter_(options.signposter ? *options.signposter : Signposter::shared()),
      schedule_(std::move(options.schedule))
{
    if (!schedule_) {
        schedule_ = [this](std::chrono::milliseconds delay, std::function<void()> check) {
            QTimer::singleShot(delay, Qt::PreciseTimer, this, std::move(check));
        };
    }
}

MusicKitEngine::~MusicKitEngine()
{
    cancelExtension();
}

const std::map<std::string, double>& MusicKitEngine::lastLoadPhases()
{
    return phasesOfLastLoad();
}

std::optional<ItemRef> MusicKitEngine::stagedFirst() const
{
    if (!staged_ || staged_->empty()) {
        return std::nullopt;
    }
    return staged_->front();
}

QCoro::Task<EngineReport> MusicKitEngine::perform(EngineCommand command)
{
    observe();
    std::optional<std::vector<ItemRef>> staged = std::exchange(staged_, std::nullopt);
    if (auto* collection = std::get_if<EngineCommand::LoadCollection>(&command.value)) {
        EngineCommand::LoadCollection load = std::move(*collection);
        co_return co_await loadCollection(std::move(load));
    }
    std::optional<PlaybackStatus> status;
    if (std::holds_alternative<EngineCommand::Pause>(command.value)) {
        status = PlaybackStatus::paused;
    } else if (std::holds_alternative<EngineCommand::Resume>(command.value)) {
        status = PlaybackStatus::playing;
    } else if (auto* load = std::get_if<EngineCommand::Load>(&command.value); load && load->play) {
        status = PlaybackStatus::playing;
    }
    const std::uint64_t failures = failures_;
    co_await execute(std::move(command), std::move(staged));
    EngineReport result = report();
    // Tracks that failed meanwhile moved the player on or stopped it: it has the last word.
    if (status && failures == failures_) {
        result.status = *status;
    }
    lastReported_ = result;
    co_return result;
}

QCoro::Task<> MusicKitEngine::execute(EngineCommand command, std::optional<std::vector<ItemRef>> staged)
{
    if (auto* load = std::get_if<EngineCommand::Load>(&command.value)) {
        EngineCommand::Load loadCase = std::move(*load);
        co_await this->load(std::move(loadCase), std::move(staged));
    } else if (auto* previous = std::get_if<EngineCommand::Previous>(&command.value)) {
        if (previous->restart) {
            player_.restartCurrentEntry();
        } else {
            auto skip = player_.skipToPreviousEntry();
            co_await bounded(std::move(skip));
        }
    } else if (auto* seek = std::get_if<EngineCommand::Seek>(&command.value)) {
        player_.setPlaybackTime(seek->seconds);
    } else if (auto* repeat = std::get_if<EngineCommand::SetRepeat>(&command.value)) {
        setRepeat(repeat->mode);
    } else if (auto* sync = std::get_if<EngineCommand::SyncUpNext>(&command.value)) {
        std::vector<Track> tracks = std::move(sync->tracks);
        co_await syncUpNext(std::move(tracks));
    } else if (std::holds_alternative<EngineCommand::Resume>(command.value)) {
        auto play = player_.play();
        co_await bounded(std::move(play));
    } else if (std::holds_alternative<EngineCommand::Pause>(command.value)) {
        player_.pause();
    } else if (std::holds_alternative<EngineCommand::Next>(command.value)) {
        auto skip = player_.skipToNextEntry();
        co_await bounded(std::move(skip));
    }
}

QCoro::Task<> MusicKitEngine::load(EngineCommand::Load command, std::optional<std::vector<ItemRef>> staged)
{
    const std::uint64_t serial = ++loads_;
    const auto overtaken = [this, serial] {
        if (serial != loads_) {
            throw Superseded();
        }
    };
    std::vector<Track> head = headOf(command.upNext);
    std::vector<Track> tail(command.upNext.begin() + static_cast<std::ptrdiff_t>(head.size()), command.upNext.end());
    PhaseClock clock(signposter_);
    auto play = [this] {
        auto operation = player_.play();
        return bounded(std::move(operation));
    };

    if (command.play && staged && !staged->empty() && staged->front() == command.current.ref() &&
        player_.queue().currentEntry()) {
        co_await clock.time(playPhase, play);
        overtaken();
        const std::vector<ItemRef> stagedHead(staged->begin() + 1, staged->end());
        if (std::vector<ItemRef> headRefs = refs(command.current, head);
            !std::equal(stagedHead.begin(), stagedHead.end(), headRefs.begin() + 1, headRefs.end())) {
            co_await syncUpNext(head);
            overtaken();
        }
        publishPhases(clock, true);
        appendTail(std::move(tail));
        co_return;
    }

    std::vector<Track> tracks{command.current};
    tracks.insert(tracks.end(), head.begin(), head.end());
    auto resolveBody = [this, &tracks] { return resolve(std::move(tracks)); };
    const std::vector<std::pair<Track, Song>> resolved = co_await clock.time(resolvePhase, resolveBody);
    overtaken();
    // The first pair itself must be the current track: a later duplicate of the same song may
    // have taken its identifier in the map.
    if (resolved.empty() || !(resolved.front().first == command.current)) {
        throw EngineError::unavailable(std::string(command.current.title()));
    }
    known_.insert_or_assign(resolved.front().second.id.rawValue, command.current);
    player_.state().setShuffleMode(MusicPlayerState::ShuffleMode::off);
    cancelExtension();
    auto queueBody = [this, &resolved]() -> QCoro::Task<> {
        setQueue(resolved);
        co_return;
    };
    co_await clock.time(queuePhase, queueBody);
    auto prepareBody = [this] {
        auto operation = player_.prepareToPlay();
        return bounded(std::move(operation));
    };
    co_await clock.time(preparePhase, prepareBody);
    overtaken();
    if (command.play) {
        co_await clock.time(playPhase, play);
        overtaken();
    }
    publishPhases(clock, false);
    appendTail(std::move(tail));
}

QCoro::Task<EngineReport> MusicKitEngine::loadCollection(EngineCommand::LoadCollection command)
{
    const std::uint64_t serial = ++loads_;
    Collection collection = command.collection;
    const std::optional<QueueSource> source = co_await service_->queueSource(std::move(collection));
    if (!source) {
        throw EngineError::unavailable(command.collection.title());
    }
    if (serial != loads_) {
        throw Superseded();
    }
    player_.state().setShuffleMode(command.shuffled ? MusicPlayerState::ShuffleMode::songs
                                                    : MusicPlayerState::ShuffleMode::off);
    cancelExtension();
    player_.setQueue({queueItem(*source)});
    auto prepare = player_.prepareToPlay();
    co_await bounded(std::move(prepare));
    if (serial != loads_) {
        throw Superseded();
    }
    const std::uint64_t failures = failures_;
    auto play = player_.play();
    co_await bounded(std::move(play));
    EngineReport result = report();
    if (failures == failures_) {
        result.status = PlaybackStatus::playing;
    }
    result.upNext = upNextTracks();
    co_return result;
}

QCoro::Task<> MusicKitEngine::syncUpNext(std::vector<Track> tracks)
{
    cancelExtension();
    const std::vector<std::pair<Track, Song>> resolved = co_await resolve(std::move(tracks));
    std::vector<ApplicationMusicPlayer::Entry> entries;
    entries.reserve(resolved.size());
    for (const auto& pair : resolved) {
        entries.emplace_back(MusicTrack(pair.second));
    }
    const auto current = player_.queue().currentEntry();
    if (!current) {
        co_return;
    }
    const auto& all = player_.queue().entries();
    const auto found = std::find_if(all.begin(), all.end(), [&](const auto& entry) { return entry.id == current->id; });
    if (found != all.end()) {
        const auto after = static_cast<qsizetype>(found - all.begin()) + 1;
        player_.queue().replaceSubrange(after, static_cast<qsizetype>(all.size()), std::move(entries));
    }
}

QCoro::Task<std::vector<std::pair<Track, Song>>> MusicKitEngine::resolve(std::vector<Track> tracks)
{
    std::vector<std::pair<Track, Song>> resolved = co_await service_->songs(std::move(tracks));
    for (const auto& [track, song] : resolved) {
        known_.insert_or_assign(song.id.rawValue, track);
    }
    co_return resolved;
}

QCoro::Task<> MusicKitEngine::bounded(QCoro::Task<> operation)
{
    auto completed = completion(std::move(operation));
    const std::optional<bool> answered = co_await awaitWithin(std::move(completed), playerLimit_);
    if (!answered) {
        throw ApplicationMusicPlayer::Error("The music player did not answer in time.");
    }
}

void MusicKitEngine::setRepeat(RepeatMode mode)
{
    player_.state().setRepeatMode(playerRepeat(mode));
}

EngineReport MusicKitEngine::report() const
{
    EngineReport result;
    result.status = reported(player_.state().playbackStatus());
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
    // An entry that starts over is reported although its song and status stay: the time shown
    // would otherwise stand at its end.
    connect(&player_, &ApplicationMusicPlayer::startedOver, this, [this, restart] {
        startedOver_ = true;
        restart();
    });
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
    const bool startedOver = std::exchange(startedOver_, false);
    if (!startedOver && lastReported_ && lastReported_->status == fresh.status &&
        refOf(*lastReported_) == refOf(fresh) && lastReported_->length == fresh.length) {
        return;
    }
    lastReported_ = fresh;
    if (onSpontaneousChange) {
        onSpontaneousChange(fresh);
    }
}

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
    auto found = std::find_if(all.begin(), all.end(), [&](const auto& entry) { return entry.id == current->id; });
    if (found == all.end()) {
        return result;
    }
    for (++found; found != all.end(); ++found) {
        if (auto mapped = track(*found)) {
            result.push_back(std::move(*mapped));
        }
    }
    return result;
}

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

void MusicKitEngine::setQueue(const std::vector<std::pair<Track, Song>>& resolved)
{
    std::vector<ApplicationMusicPlayer::QueueItem> items;
    items.reserve(resolved.size());
    for (const auto& pair : resolved) {
        items.emplace_back(pair.second);
    }
    player_.setQueue(std::move(items), resolved.front().second.id);
}

void MusicKitEngine::publishPhases(const PhaseClock& clock, bool prepared)
{
    std::map<std::string, double> phases = clock.phases();
    if (prepared) {
        phases["prepared"] = 1;
    }
    phasesOfLastLoad() = std::move(phases);
}

QCoro::Task<> MusicKitEngine::stage(Track current, std::vector<Track> upNext)
{
    const std::vector<Track> head = headOf(upNext);
    std::vector<ItemRef> staging = refs(current, head);
    if (staged_ == staging) {
        co_return;
    }
    observe();
    staged_.reset();
    try {
        std::vector<Track> tracks{current};
        tracks.insert(tracks.end(), head.begin(), head.end());
        const std::vector<std::pair<Track, Song>> resolved = co_await resolve(std::move(tracks));
        if (resolved.empty() || !(resolved.front().first == current)) {
            co_return;
        }
        known_.insert_or_assign(resolved.front().second.id.rawValue, current);
        player_.state().setShuffleMode(MusicPlayerState::ShuffleMode::off);
        setQueue(resolved);
        auto prepare = player_.prepareToPlay();
        co_await bounded(std::move(prepare));
        staged_ = std::move(staging);
    } catch (...) {
        // Staging only saves time; the load that follows takes the normal path.
    }
}

void MusicKitEngine::cancelExtension()
{
    if (appendCancelled_) {
        *appendCancelled_ = true;
    }
}

void MusicKitEngine::appendTail(std::vector<Track> tail)
{
    cancelExtension();
    if (tail.empty()) {
        return;
    }
    appendCancelled_ = std::make_shared<bool>(false);
    [](QPointer<MusicKitEngine> engine, std::vector<Track> tracks, std::shared_ptr<bool> cancelled) -> QCoro::Task<> {
        try {
            co_await append(std::move(engine), std::move(tracks), std::move(cancelled));
        } catch (...) {
            // The extension ends silently at its first failure.
        }
        // Resolving thousands of songs leaves much freed memory behind.
        malloc_trim(0);
    }(QPointer<MusicKitEngine>(this), std::move(tail), appendCancelled_);
}

QCoro::Task<> MusicKitEngine::append(QPointer<MusicKitEngine> engine, std::vector<Track> tracks,
                                     std::shared_ptr<bool> cancelled)
{
    for (std::size_t start = 0; start < tracks.size(); start += chunkSize) {
        if (*cancelled || !engine) {
            co_return;
        }
        const auto end = tracks.begin() + static_cast<std::ptrdiff_t>(std::min(start + chunkSize, tracks.size()));
        std::vector<Track> chunk(tracks.begin() + static_cast<std::ptrdiff_t>(start), end);
        std::shared_ptr<MusicService> service = engine->service_;
        std::vector<std::pair<Track, Song>> resolved = co_await service->songs(std::move(chunk));
        if (*cancelled || !engine) {
            co_return;
        }
        std::vector<MusicTrack> songs;
        songs.reserve(resolved.size());
        for (auto& [track, song] : resolved) {
            engine->known_.insert_or_assign(song.id.rawValue, track);
            songs.emplace_back(std::move(song));
        }
        if (!songs.empty()) {
            co_await appendToQueue(engine->player_, std::move(songs), engine->playerLimit_);
        }
    }
}

QCoro::Task<> MusicKitEngine::appendToQueue(ApplicationMusicPlayer& player, std::vector<MusicTrack> songs,
                                            std::chrono::milliseconds limit)
{
    auto insertion = completion(player.queue().insertAtTail(std::move(songs)));
    if (!co_await awaitWithin(std::move(insertion), limit)) {
        throw ApplicationMusicPlayer::Error("The music player did not answer in time.");
    }
}

} // namespace qf
