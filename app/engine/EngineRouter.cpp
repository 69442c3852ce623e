/*
 * Sends each playback command to one of two engines, chosen by the kind of the current track, and
 * carries a mixed queue from one engine to the other. A load splits its up-next list into the
 * leading run of the same kind, which the chosen engine gets, and the rest, which waits in later_;
 * the engine being left is paused first. When the active engine reports by itself that it stopped
 * with nothing current, after its run played and with no load running, the router hands the
 * waiting tracks to the other engine. The loads_ counter ties each hand-over to the load it
 * followed, so any newer load from the store wins.
 */
#include "app/engine/EngineRouter.h"

#include "core/Dates.h"

#include <QTimer>

#include <algorithm>
#include <chrono>

namespace qf {

namespace {

double now()
{
    using namespace std::chrono;
    // Uses the same clock and offset as LocalEngine's report dates, so reports from either engine
    // and from the router compare.
    return duration<double>(system_clock::now().time_since_epoch()).count() - Dates::unixEpochOffset;
}

bool isLocal(const Track& track)
{
    return track.ref().isLocal();
}

// Counts a load as running for as long as its frame lives, failures included.
class RunningLoad {
public:
    // The count is raised here and lowered by the destructor, so it still drops when the awaited
    // load throws; a stuck nonzero count would block every later hand-over.
    explicit RunningLoad(int& count) : count_(count) { ++count_; }
    ~RunningLoad() { --count_; }
    RunningLoad(const RunningLoad&) = delete;
    RunningLoad& operator=(const RunningLoad&) = delete;

private:
    int& count_;
};

} // namespace

EngineRouter::EngineRouter(std::shared_ptr<MusicService> service)
    : EngineRouter(std::make_shared<MusicKitEngine>(std::move(service)), std::make_shared<LocalEngine>())
{}

EngineRouter::EngineRouter(std::shared_ptr<MusicKitEngine> musicKit, std::shared_ptr<LocalEngine> local)
    : musicKit_(std::move(musicKit)), local_(std::move(local))
{
    // The engines are shared and may outlive the router, so each callback first checks that the
    // router still exists.
    QPointer<EngineRouter> self(this);
    musicKit_->onSpontaneousChange = [self](const EngineReport& report) {
        if (self) {
            self->spontaneous(report, Source::musicKit);
        }
    };
    local_->onSpontaneousChange = [self](const EngineReport& report) {
        if (self) {
            self->spontaneous(report, Source::local);
        }
    };
    musicKit_->onFailure = [self](const Failure& failure) {
        if (self) {
            self->failed(failure, Source::musicKit);
        }
    };
    local_->onFailure = [self](const Failure& failure) {
        if (self) {
            self->failed(failure, Source::local);
        }
    };
}

EngineRouter::~EngineRouter() = default;

EngineRouter::Split EngineRouter::split(const std::vector<Track>& tracks, const Track& sameKindAs)
{
    const bool local = isLocal(sameKindAs);
    // Example: with a local track as sameKindAs and tracks [L1, L2, C1, L3], run is [L1, L2] and
    // rest is [C1, L3]; if the first track is of the other kind, run is empty, and an empty list
    // gives two empty parts.
    const auto end =
        std::find_if(tracks.begin(), tracks.end(), [local](const Track& track) { return isLocal(track) != local; });
    return Split{std::vector<Track>(tracks.begin(), end), std::vector<Track>(end, tracks.end())};
}

QCoro::Task<EngineReport> EngineRouter::perform(EngineCommand command)
{
    if (auto* load = std::get_if<EngineCommand::Load>(&command.value)) {
        EngineCommand::Load loadCase = std::move(*load);
        EngineReport report = co_await this->load(std::move(loadCase));
        co_return report;
    }
    if (auto* collection = std::get_if<EngineCommand::LoadCollection>(&command.value)) {
        EngineCommand::LoadCollection collectionCase = std::move(*collection);
        EngineReport report = co_await loadCollection(std::move(collectionCase));
        co_return report;
    }
    if (const auto* repeat = std::get_if<EngineCommand::SetRepeat>(&command.value)) {
        // Both engines hold the mode, so the run that a hand-over or the first load starts plays
        // under it too.
        musicKit_->setRepeat(repeat->mode);
        // There is no return here: after both engines store the mode, the command also goes on to
        // the active engine below.
        local_->setRepeat(repeat->mode);
    }
    if (active_ == nullptr) {
        // Before any load, every command but a load is dropped and the stopped report returned.
        co_return report();
    }
    // Taken before the await, so a load that switches engines meanwhile keeps this result from
    // marking the new run as played.
    PlaybackEngine* engine = active_;
    if (auto* sync = std::get_if<EngineCommand::SyncUpNext>(&command.value)) {
        const EngineReport held = engine->report();
        if (!held.current) {
            // With nothing current the new list is neither forwarded nor split, and later_ keeps
            // its old tracks.
            co_return report();
        }
        // Cut by the kind of the track the engine actually holds.
        Split parts = split(sync->tracks, *held.current);
        setLater(std::move(parts.rest));
        sync->tracks = std::move(parts.run);
    }
    EngineReport result = co_await engine->perform(std::move(command));
    if (active_ == engine && result.status == PlaybackStatus::playing) {
        runPlayed_ = true;
    }
    co_return result;
}

QCoro::Task<EngineReport> EngineRouter::load(EngineCommand::Load command)
{
    // Only the newest load may mark its run as played, which the serial checks after the await.
    const std::uint64_t serial = ++loads_;
    const RunningLoad running(loadsRunning_);
    Split parts = split(command.upNext, command.current);
    PlaybackEngine& target = isLocal(command.current) ? static_cast<PlaybackEngine&>(*local_) : *musicKit_;
    co_await leave(target);
    active_ = &target;
    // Set before the load is forwarded, so the local engine already knows whether others follow
    // when its run starts.
    setLater(std::move(parts.rest));
    runPlayed_ = false;
    // Example: current L1 with upNext [L2, C1] sends L1 with [L2] to the local engine and leaves
    // [C1] in later_.
    EngineCommand forwarded(EngineCommand::Load{std::move(command.current), std::move(parts.run), command.play});
    EngineReport result = co_await target.perform(std::move(forwarded));
    // A run counts as played once its load says so: a run of one track reports nothing else
    // before it ends.
    if (active_ == &target && serial == loads_ && result.status == PlaybackStatus::playing) {
        runPlayed_ = true;
    }
    co_return result;
}

QCoro::Task<EngineReport> EngineRouter::loadCollection(EngineCommand::LoadCollection command)
{
    ++loads_;
    const RunningLoad running(loadsRunning_);
    co_await leave(*musicKit_);
    active_ = musicKit_.get();
    // A collection load drops any waiting tracks; its run is marked as played only by the engine's
    // later reports.
    setLater({});
    runPlayed_ = false;
    EngineCommand forwarded(std::move(command));
    EngineReport result = co_await musicKit_->perform(std::move(forwarded));
    co_return result;
}

QCoro::Task<> EngineRouter::leave(PlaybackEngine& target)
{
    if (active_ == nullptr || active_ == &target) {
        co_return;
    }
    try {
        EngineCommand pause(EngineCommand::Pause{});
        co_await active_->perform(std::move(pause));
    } catch (...) {
        // A courtesy to the engine being left; it never fails the load.
    }
}

void EngineRouter::setLater(std::vector<Track> tracks)
{
    later_ = std::move(tracks);
    // A local run that others follow ends under repeat all, so that they start.
    local_->setFollowed(!later_.empty());
}

EngineReport EngineRouter::report() const
{
    if (active_ != nullptr) {
        return active_->report();
    }
    EngineReport stopped;
    stopped.date = now();
    return stopped;
}

QCoro::Task<> EngineRouter::stage(Track current, std::vector<Track> upNext)
{
    co_await musicKit_->stage(std::move(current), std::move(upNext));
}

PlaybackEngine& EngineRouter::engine(Source source) const
{
    if (source == Source::local) {
        return *local_;
    }
    return *musicKit_;
}

void EngineRouter::spontaneous(const EngineReport& report, Source source)
{
    // Reports from the engine that is not active are ignored, and so are the new engine's own
    // reports while the load a hand-over started is still the newest.
    if (active_ == nullptr || &engine(source) != active_ || (handOverLoad_ && *handOverLoad_ == loads_)) {
        return;
    }
    if (report.status == PlaybackStatus::playing) {
        runPlayed_ = true;
    } else if (runPlayed_ && report.status == PlaybackStatus::stopped && !report.current && !later_.empty() &&
               loadsRunning_ == 0) {
        // Cleared first so a second stop report from the same run cannot start a second hand-over;
        // this report is not passed on, since the hand-over reports loading instead.
        runPlayed_ = false;
        handOver(loads_);
        return;
    }
    if (onSpontaneousChange) {
        onSpontaneousChange(report);
    }
}

void EngineRouter::failed(const Failure& failure, Source source)
{
    if (active_ != nullptr && &engine(source) == active_ && onFailure) {
        onFailure(failure);
    }
}

void EngineRouter::handOver(std::uint64_t loadsAtEnd)
{
    QPointer<EngineRouter> self(this);
    // Deferred to the event loop so the hand-over runs after the engine's callback has returned;
    // the guarded pointer drops it if the router is gone by then.
    QTimer::singleShot(0, this, [self, loadsAtEnd] { runHandOver(self, loadsAtEnd); });
}

QCoro::Task<> EngineRouter::runHandOver(QPointer<EngineRouter> router, std::uint64_t loadsAtEnd)
{
    // Outside the store's chain of commands: a load the store started since the run ended wins.
    if (!router || router->loads_ != loadsAtEnd || router->later_.empty()) {
        // Static and given a guarded pointer, because the router may be destroyed during any
        // await; it is checked again after the load.
        co_return;
    }
    const Track first = router->later_.front();
    // load splits these again, so later_ ends up holding whatever of the other kind follows this
    // run.
    std::vector<Track> rest(router->later_.begin() + 1, router->later_.end());
    PlaybackEngine& target = isLocal(first) ? static_cast<PlaybackEngine&>(*router->local_) : *router->musicKit_;
    // load raises loads_ before anything else, so loadsAtEnd + 1 is the serial this load will
    // take.
    router->handOverLoad_ = loadsAtEnd + 1;
    if (router->onSpontaneousChange) {
        router->onSpontaneousChange(EngineReport{PlaybackStatus::loading, first, 0, std::nullopt, now()});
    }
    std::optional<EngineReport> result;
    try {
        EngineCommand::Load command{first, std::move(rest), true};
        result = co_await router->load(std::move(command));
    } catch (...) {
        // A failed hand-over leaves the new engine active, and the track it was to play standing.
        result = EngineReport{PlaybackStatus::paused, first, 0, std::nullopt, now()};
    }
    if (!router) {
        co_return;
    }
    router->handOverLoad_.reset();
    // Any other count means the store started a load after this one.
    if (router->loads_ != loadsAtEnd + 1) {
        // A newer load took over while this one waited; the engine it left must not play on.
        if (router->active_ != &target) {
            try {
                EngineCommand pause(EngineCommand::Pause{});
                co_await target.perform(std::move(pause));
            } catch (...) {
                // Nothing more can be done for an engine that cannot pause.
            }
        }
        co_return;
    }
    if (router->onSpontaneousChange) {
        router->onSpontaneousChange(*result);
    }
}

} // namespace qf
