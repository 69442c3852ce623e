#pragma once

#include "app/engine/PlaybackEngine.h"
#include "core/ItemRef.h"
#include "core/Track.h"
#include "platform/musickit/ApplicationMusicPlayer.h"
#include "platform/musickit/Song.h"
#include "platform/signpost/Signposter.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace qf {

class MusicService;
class PhaseClock;

// The playback engine for catalog and library items: it drives the application music player,
// resolving tracks to songs through the music service, and keeps a map from song identifiers to
// the tracks it was given so that whatever the player plays is reported as our own track. A track
// it plays is reported as loading until its preview is heard. It also declares the error that both
// engines raise. Main thread only.
class MusicKitEngine : public QObject, public PlaybackEngine {
    Q_OBJECT
public:
    class EngineError;
    // The failure of a load that a newer load overtook while it waited; it leaves the player alone.
    class Superseded : public std::runtime_error {
    public:
        Superseded() : std::runtime_error("A newer load replaced this one.") {}
    };

    // Tracks after the current one that are resolved and queued before playback starts.
    static constexpr std::size_t headSize = 50;
    // Tracks resolved and appended at a time by the background extension of a long queue.
    static constexpr std::size_t chunkSize = 200;

    // Runs `check` once, `delay` from now, on the main thread.
    using Schedule = std::function<void(std::chrono::milliseconds delay, std::function<void()> check)>;

    struct Options {
        // The shared player when absent.
        ApplicationMusicPlayer* player = nullptr;
        // Longest wait for any awaited player operation, so a player that never answers fails
        // the command instead of stalling every command after it.
        std::chrono::milliseconds playerLimit{15000};
        // The shared signposter when absent.
        Signposter* signposter = nullptr;
        // A single-shot timer when absent; tests pass their own to move time by hand.
        Schedule schedule;
    };

    // On the shared player, which it lets list the songs of whole collections through the service.
    explicit MusicKitEngine(std::shared_ptr<MusicService> service);
    MusicKitEngine(std::shared_ptr<MusicService> service, Options options);
    ~MusicKitEngine() override;

    // Lists the songs of an album or a playlist through the service when a player prepares a whole
    // collection; a station gives none.
    static ApplicationMusicPlayer::ContainerLoader containerLoader(std::weak_ptr<MusicService> service);

    QCoro::Task<EngineReport> perform(EngineCommand command) override;
    EngineReport report() const override;
    bool isAudible() const override { return player_.isAudible(); }
    // Sets the player's repeat mode at once, as the command does, touching nothing else: no
    // staging is dropped.
    void setRepeat(RepeatMode mode);

    // Resolves and prepares the current track and the first tracks after it in the player without
    // playing, so that a following load of the same track only starts playback. Never fails.
    QCoro::Task<> stage(Track current, std::vector<Track> upNext);

    // Titles the player's queue holds after its current entry; all of them without one.
    std::vector<QString> queuedTitles() const;
    // The current track of the staged queue; none when nothing is staged.
    std::optional<ItemRef> stagedFirst() const;
    // The phase durations in milliseconds of the last successful load.
    static const std::map<std::string, double>& lastLoadPhases();

private:
    struct Resolution;

    QCoro::Task<> execute(EngineCommand command, std::optional<std::vector<ItemRef>> staged);
    QCoro::Task<> load(EngineCommand::Load load, std::optional<std::vector<ItemRef>> staged);
    QCoro::Task<EngineReport> loadCollection(EngineCommand::LoadCollection load);
    QCoro::Task<> syncUpNext(std::vector<Track> tracks);
    QCoro::Task<std::vector<std::pair<Track, Song>>> resolve(std::vector<Track> tracks);
    // Awaits a player operation for at most the player limit.
    QCoro::Task<> bounded(QCoro::Task<> operation);

    void observe();
    void emitIfChanged();
    std::optional<Track> track(const ApplicationMusicPlayer::Entry& entry) const;
    std::vector<Track> upNextTracks() const;
    void setQueue(const std::vector<std::pair<Track, Song>>& resolved);
    void publishPhases(const PhaseClock& clock, bool prepared);

    // Appends the tracks after the head to the player's queue in the background, a chunk at a time.
    void appendTail(std::vector<Track> tail);
    static QCoro::Task<> append(QPointer<MusicKitEngine> engine, std::vector<Track> tracks,
                                std::shared_ptr<bool> cancelled);
    static QCoro::Task<> appendToQueue(ApplicationMusicPlayer& player, std::vector<MusicTrack> songs,
                                       std::chrono::milliseconds limit);
    void cancelExtension();

    std::shared_ptr<MusicService> service_;
    ApplicationMusicPlayer& player_;
    std::chrono::milliseconds playerLimit_;
    Signposter& signposter_;
    Schedule schedule_;
    // Raised by every player notification: only the check armed by the newest one runs.
    std::uint64_t notifications_ = 0;
    bool observing_ = false;
    // The current entry started over since the last check: the next check reports.
    bool startedOver_ = false;
    mutable std::unordered_map<QString, Track> known_;
    std::optional<EngineReport> lastReported_;
    // The running queue extension's cancellation flag; setting it stops the extension at its next check.
    std::shared_ptr<bool> appendCancelled_;
    std::optional<std::vector<ItemRef>> staged_;
    // Raised by every load and whole-collection load, so an older load still waiting on the
    // service or the player leaves the player to the newer one.
    std::uint64_t loads_ = 0;
    // Raised by every track the player found without audio.
    std::uint64_t failures_ = 0;
};

class MusicKitEngine::EngineError : public std::exception {
public:
    // The item that cannot be played, by its display name.
    struct Unavailable {
        std::string name;
        bool operator==(const Unavailable&) const = default;
    };
    using Value = std::variant<Unavailable>;

    static EngineError unavailable(std::string name) { return EngineError(Unavailable{std::move(name)}); }

    const Value& value() const { return value_; }
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const EngineError& other) const { return value_ == other.value_; }

private:
    explicit EngineError(Value value)
        : value_(std::move(value)), description_(std::get<Unavailable>(value_).name + " is not available to play.")
    {}

    Value value_;
    std::string description_;
};

} // namespace qf
