#pragma once

#include "app/engine/AppStoreEngine.h"
#include "app/engine/LocalEngine.h"
#include "app/engine/MusicKitEngine.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qf {

class MusicService;

// The one engine the store talks to. Each load goes to the engine that matches the kind of its
// current track (local files, or catalog and library items); the tracks of the other kind that
// follow the run wait here, and when the run ends the router starts them on the other engine by
// itself, so one queue can mix all kinds. Unprompted reports and failures of the active engine pass through.
// Main thread only; it must outlive the commands it runs.
class EngineRouter : public QObject, public AppStoreEngine {
    Q_OBJECT
public:
    enum class Source { musicKit, local };

    struct Split {
        // The longest leading part of the same kind as the given track.
        std::vector<Track> run;
        // Everything from the first track of the other kind on.
        std::vector<Track> rest;
        bool operator==(const Split&) const = default;
    };

    // The local engine on the sound device and the music engine on the shared player.
    explicit EngineRouter(std::shared_ptr<MusicService> service);
    EngineRouter(std::shared_ptr<MusicKitEngine> musicKit, std::shared_ptr<LocalEngine> local);
    ~EngineRouter() override;

    // Catalog and library tracks are one kind, local files the other.
    static Split split(const std::vector<Track>& tracks, const Track& sameKindAs);

    QCoro::Task<EngineReport> perform(EngineCommand command) override;
    EngineReport report() const override;
    bool isAudible() const override { return active_ != nullptr && active_->isAudible(); }

    bool hasActiveEngine() const override { return active_ != nullptr; }
    std::shared_ptr<LocalEngine> localEngine() override { return local_; }
    QCoro::Task<> stage(Track current, std::vector<Track> upNext) override;
    std::optional<ItemRef> stagedFirst() const override { return musicKit_->stagedFirst(); }

    MusicKitEngine& musicKit() { return *musicKit_; }
    // The tracks that follow the active run and start with one of the other kind.
    const std::vector<Track>& later() const { return later_; }

private:
    QCoro::Task<EngineReport> load(EngineCommand::Load command);
    QCoro::Task<EngineReport> loadCollection(EngineCommand::LoadCollection command);
    QCoro::Task<> leave(PlaybackEngine& target);
    void setLater(std::vector<Track> tracks);
    void spontaneous(const EngineReport& report, Source source);
    void failed(const Failure& failure, Source source);
    void handOver(std::uint64_t loadsAtEnd);
    static QCoro::Task<> runHandOver(QPointer<EngineRouter> router, std::uint64_t loadsAtEnd);
    PlaybackEngine& engine(Source source) const;

    std::shared_ptr<MusicKitEngine> musicKit_;
    std::shared_ptr<LocalEngine> local_;
    PlaybackEngine* active_ = nullptr;
    std::vector<Track> later_;
    bool runPlayed_ = false;
    // Raised by every load, so a hand-over can tell that a newer load has started.
    std::uint64_t loads_ = 0;
    int loadsRunning_ = 0;
    // The load a hand-over started. While it is the newest and runs, the new engine's own reports
    // of its loading are held back: the hand-over has told that the track loads, and tells once
    // where the load left it, as one engine moving on tells it.
    std::optional<std::uint64_t> handOverLoad_;
};

} // namespace qf
