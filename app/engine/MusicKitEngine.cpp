// The engine and its commands: each command drives the player, a load resolving its tracks first;
// the player's reports, and the staging and extension of what follows, have files of their own.
#include "app/engine/MusicKitEngine.h"

#include "app/data/MusicService.h"
#include "app/engine/MusicKitEngineParts.h"
#include "app/engine/PhaseClock.h"
#include "platform/musickit/Deadline.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace qf {

using namespace musicKitEngineParts;

namespace {

// Names under which the load phases are timed by PhaseClock.
const std::string resolvePhase = "resolve";
const std::string queuePhase = "queue";
const std::string preparePhase = "prepare";
const std::string playPhase = "play";

// Off leaves the switch and maps to none, as would any value the switch does not list.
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

ApplicationMusicPlayer::QueueItem queueItem(const QueueSource& source)
{
    return std::visit([](const auto& item) { return ApplicationMusicPlayer::QueueItem(item); }, source);
}

// Only albums and playlists give songs; any other item, or a service already gone, gives an empty
// list. The collection's tracks are listed, then resolved, and the songs are kept in the order the
// service returns them.
QCoro::Task<std::vector<MusicTrack>> containerTracks(std::weak_ptr<MusicService> weakService,
                                                     ApplicationMusicPlayer::QueueItem item)
{
    std::optional<Collection> collection;
    if (const auto* album = std::get_if<Album>(&item)) {
        collection = MusicService::collection(*album, album->isLibrary);
    } else if (const auto* playlist = std::get_if<Playlist>(&item)) {
        collection = MusicService::collection(*playlist, playlist->isLibrary);
    }
    // The loader holds the service weakly, so it never keeps the service alive itself.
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

} // namespace

// Only this constructor installs the container loader on the player; the one taking Options leaves
// the player's loader as it is.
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
        // A precise single-shot timer with the engine as its context, so a check still pending
        // when the engine is destroyed never runs.
        schedule_ = [this](std::chrono::milliseconds delay, std::function<void()> check) {
            QTimer::singleShot(delay, Qt::PreciseTimer, this, std::move(check));
        };
    }
}

MusicKitEngine::~MusicKitEngine()
{
    // Sets the running extension's cancellation flag, so it stops at its next check.
    cancelExtension();
}

QCoro::Task<EngineReport> MusicKitEngine::perform(EngineCommand command)
{
    // Connects to the player's notifications on the first command; later calls return at once.
    observe();
    // The staging is taken by every command, so it serves only the command right after stage();
    // any other command drops it.
    std::optional<std::vector<ItemRef>> staged = std::exchange(staged_, std::nullopt);
    // A whole-collection load builds its own report, up-next included, and skips the status rule
    // below.
    if (auto* collection = std::get_if<EngineCommand::LoadCollection>(&command.value)) {
        EngineCommand::LoadCollection load = std::move(*collection);
        EngineReport report = co_await loadCollection(std::move(load));
        co_return report;
    }
    // The status the command asks for; it replaces the player's own only if no track failed during
    // the command and the track is not still loading.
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
    // Tracks that failed meanwhile moved the player on or stopped it: it has the last word; a
    // track that is not heard yet is still loading.
    if (status && failures == failures_ && result.status != PlaybackStatus::loading) {
        result.status = *status;
    }
    // Becomes the baseline emitIfChanged compares against, so a later notification reports only
    // what changed after this.
    lastReported_ = result;
    co_return result;
}

QCoro::Task<> MusicKitEngine::execute(EngineCommand command, std::optional<std::vector<ItemRef>> staged)
{
    if (auto* load = std::get_if<EngineCommand::Load>(&command.value)) {
        EngineCommand::Load loadCase = std::move(*load);
        co_await this->load(std::move(loadCase), std::move(staged));
    } else if (auto* previous = std::get_if<EngineCommand::Previous>(&command.value)) {
        // Restart plays the current entry again from its start without awaiting; a skip back is
        // awaited within the player limit.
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
    // Each load takes a serial; overtaken() throws Superseded after each wait if a newer load has
    // started meanwhile, so the newer load keeps the player.
    const std::uint64_t serial = ++loads_;
    const auto overtaken = [this, serial] {
        if (serial != loads_) {
            throw Superseded();
        }
    };
    std::vector<Track> head = headOf(command.upNext);
    // The head is at most headSize tracks of upNext and the tail is the rest: 260 tracks give a
    // head of 50 and a tail of 210.
    std::vector<Track> tail(command.upNext.begin() + static_cast<std::ptrdiff_t>(head.size()), command.upNext.end());
    PhaseClock clock(signposter_);
    auto play = [this] {
        auto operation = player_.play();
        return bounded(std::move(operation));
    };

    // Fast path: the staging starts with this track and the player has a current entry, so the
    // player only has to start playing.
    if (command.play && staged && !staged->empty() && staged->front() == command.current.ref() &&
        player_.queue().currentEntry()) {
        co_await clock.time(playPhase, play);
        overtaken();
        const std::vector<ItemRef> stagedHead(staged->begin() + 1, staged->end());
        // The four-iterator std::equal also fails on a different length, so a staging longer or
        // shorter than the head resyncs the queue too.
        if (std::vector<ItemRef> headRefs = refs(command.current, head);
            !std::equal(stagedHead.begin(), stagedHead.end(), headRefs.begin() + 1, headRefs.end())) {
            co_await syncUpNext(head);
            overtaken();
        }
        // `true` marks in the published phases that the staged path was taken.
        publishPhases(clock, true);
        appendTail(std::move(tail));
        co_return;
    }

    // Slow path: the current track and the head are resolved together, current first.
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
    // Maps the current song's identifier back to the current track, undoing any overwrite by a
    // later duplicate during resolve.
    known_.insert_or_assign(resolved.front().second.id.rawValue, command.current);
    player_.state().setShuffleMode(MusicPlayerState::ShuffleMode::off);
    // A running extension is stopped before the queue is replaced, so it does not append to the
    // new queue.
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
    // The queue is always prepared; playback starts only when the command asks for it.
    if (command.play) {
        co_await clock.time(playPhase, play);
        overtaken();
    }
    publishPhases(clock, false);
    // The tail is appended only after every step above succeeded; a Superseded or a failure thrown
    // earlier leaves it out.
    appendTail(std::move(tail));
}

QCoro::Task<EngineReport> MusicKitEngine::loadCollection(EngineCommand::LoadCollection command)
{
    // The serial is checked after the service answers and after preparing, but not after play is
    // awaited.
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
    // Same rule as perform: playing is reported unless a track failed meanwhile or the track is
    // still loading.
    const std::uint64_t failures = failures_;
    auto play = player_.play();
    co_await bounded(std::move(play));
    EngineReport result = report();
    if (failures == failures_ && result.status != PlaybackStatus::loading) {
        result.status = PlaybackStatus::playing;
    }
    // Up-next is read back from the player's queue, mapped through known_.
    result.upNext = upNextTracks();
    co_return result;
}

QCoro::Task<std::vector<std::pair<Track, Song>>> MusicKitEngine::resolve(std::vector<Track> tracks)
{
    std::vector<std::pair<Track, Song>> resolved = co_await service_->songs(std::move(tracks));
    // A song identifier that appears twice ends up mapped to the last track resolved for it.
    for (const auto& [track, song] : resolved) {
        known_.insert_or_assign(song.id.rawValue, track);
    }
    co_return resolved;
}

QCoro::Task<> MusicKitEngine::bounded(QCoro::Task<> operation)
{
    // completion turns the operation into one that yields true, so awaitWithin can tell a finished
    // operation (a value) from a timeout (no value).
    auto completed = completion(std::move(operation));
    const std::optional<bool> answered = co_await awaitWithin(std::move(completed), playerLimit_);
    if (!answered) {
        throw ApplicationMusicPlayer::Error("The music player did not answer in time.");
    }
}

void MusicKitEngine::setRepeat(RepeatMode mode)
{
    // Off becomes the player's none; all and one map across directly.
    player_.state().setRepeatMode(playerRepeat(mode));
}

} // namespace qf
