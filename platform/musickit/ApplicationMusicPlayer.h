#pragma once

#include "platform/musickit/MusicItem.h"
#include "platform/musickit/MusicPlayerQueue.h"
#include "platform/musickit/MusicPlayerState.h"
#include "platform/musickit/PlayerClock.h"
#include "platform/musickit/PreviewDownload.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <variant>
#include <vector>

class QNetworkAccessManager;

namespace qf {

class AudioOutput;
class AudioPlayer;
class MusicAPIClient;

// The player that belongs to this application. Catalog streams cannot be played here, so an
// entry whose song has a preview URL plays that preview. Library songs carry no preview but may
// name their catalog song: each run of entries the player makes looks those up in one catalog
// request and plays their previews. An entry whose audio cannot be had (no preview, a failed
// download, a file that does not decode, an output that does not open) fails when it plays:
// failed() names it and the queue moves on as when an entry ends, except that a few failures in
// a row pause the player on the last of them. When the last entry ends the queue has run out:
// stopped, no current entry. Main thread only.
class ApplicationMusicPlayer : public QObject {
    Q_OBJECT
public:
    using State = MusicPlayerState;
    using Queue = MusicPlayerQueue;
    using Entry = MusicPlayerQueue::Entry;
    // What a queue is made of: songs and videos, or whole albums, playlists and stations, which
    // the container loader turns into their tracks when the queue is prepared.
    using QueueItem = std::variant<Song, MusicVideo, Album, Playlist, Station>;
    using ContainerLoader = std::function<QCoro::Task<std::vector<MusicTrack>>(QueueItem)>;

    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // An entry that played without a sound.
    struct Failure {
        QString title;
        // The end of a sentence: "Apple Music offers no preview for it".
        QString reason;
        // The failure ended a run of failuresInARow: the player paused on this entry instead of
        // moving on.
        bool stoppedPlaying = false;
    };
    static constexpr int failuresInARow = 3;

    struct Options {
        // The steady clock when absent.
        std::shared_ptr<PlayerClock> clock;
        // Where previews sound; the sound device when absent.
        std::shared_ptr<AudioOutput> audioOutput;
        // Looks up the catalog previews of library songs; a client of the default API root when absent.
        std::shared_ptr<MusicAPIClient> catalogClient;
        ContainerLoader containerLoader;
        // A collection that takes longer to list its tracks fails the preparation.
        std::chrono::milliseconds containerLoadLimit{30000};
        std::uint64_t seed = std::random_device{}();
        // Entries with no preview at all run silently on the clock over the song's duration
        // instead of failing, so the rules of the queue can be exercised without audio.
        bool silentWithoutPreview = false;
    };

    explicit ApplicationMusicPlayer(Options options, QObject* parent = nullptr);
    ~ApplicationMusicPlayer() override;

    // The one player of the application, on the steady clock and the sound device; made at the
    // first call, which must come from the main thread once the application object exists.
    static ApplicationMusicPlayer& shared();
    void setContainerLoader(ContainerLoader loader) { containerLoader_ = std::move(loader); }

    State& state() { return state_; }
    const State& state() const { return state_; }
    Queue& queue() { return queue_; }
    const Queue& queue() const { return queue_; }

    // Replaces the whole queue and stops. `startingAt` names the item that becomes current
    // (the first one when absent or not found). Whole collections are loaded by prepareToPlay().
    void setQueue(std::vector<QueueItem> items, std::optional<MusicItemID> startingAt = std::nullopt);

    // Seconds into the current entry; 0 without one.
    double playbackTime() const;
    // Moves within the current entry, clamped to its length.
    void setPlaybackTime(double seconds);
    // How long the current entry plays: its preview's length once the preview is open, 0 while
    // that is not known yet or the entry has no audio; none for an entry that runs silently on
    // the clock over its song's duration, and without a current entry.
    std::optional<double> playbackDuration() const;
    // True once frames of the current entry's preview, from where it last started or moved to,
    // have reached the output.
    bool isAudible() const;
    // Playing, but nothing of the current entry's preview has been heard yet: it is still being
    // looked up, downloaded or opened. An entry that runs silently or has failed waits for nothing.
    bool isWaitingForAudio() const;

    // Loads the collections of the queue and fetches and opens the current entry's preview (and
    // no other), so that play() need only start the output; then a queue with a current entry is
    // paused, ready. A preview that takes longer than previewPrepareLimit goes on fetching after
    // it returns. Throws Error when a collection cannot be loaded in time.
    QCoro::Task<void> prepareToPlay();
    static constexpr std::chrono::milliseconds previewPrepareLimit{10000};
    // Prepares when needed and plays the current entry, or the first one after the queue ran out.
    // Throws Error when there is nothing to play.
    QCoro::Task<void> play();
    void pause();
    // At the last entry: to the first under repeat all, else the queue runs out.
    QCoro::Task<void> skipToNextEntry();
    // At the first entry: to the last under repeat all, else the entry starts over.
    QCoro::Task<void> skipToPreviousEntry();
    void restartCurrentEntry();

signals:
    // The current entry's audio could not be had while playing; the queue has moved on, or the
    // player paused on the entry when stoppedPlaying.
    void failed(const ApplicationMusicPlayer::Failure& failure);
    // playbackDuration() changed without a change of the entry: the preview opened.
    void playbackDurationChanged();
    // The current entry's preview reached the output for the first time: isWaitingForAudio() ended.
    void heard();
    // The current entry ended and began again from its start by itself (repeat one, or repeat all
    // round a queue of one entry): its entry and status are as before, only its time went back.
    void startedOver();

private:
    friend class MusicPlayerState;
    friend class MusicPlayerQueue;

    // The preview of the current entry, from the start of its download until the entry changes;
    // absent while the entry plays silently.
    struct Preview {
        QString entryId;
        // None while the catalog preview of a library song is still being looked up.
        std::unique_ptr<PreviewDownload> download;
        // Set once the audio layer has opened the file.
        std::optional<std::uint64_t> token;
        // Tells this preview from a later one of the same entry.
        std::uint64_t serial = 0;
        // The file is downloaded and waits for the audio module, or for play() while the module
        // is not loaded yet.
        bool waiting = false;
        // Why the entry has no audio, once that is known; it fails when it plays.
        std::optional<QString> failure = std::nullopt;
        // Some of it has reached the output.
        bool heard = false;
    };

    double duration(const Entry& entry) const;
    const Entry* current() const;
    void shuffleAfterCurrent();
    void makeEntries(const std::vector<MusicTrack>& tracks);
    void startCurrent(double date);
    void enterEntry(std::size_t index, double date);
    void enterNextEntry();
    void moveTo(double time, double date);
    void runOut();
    void anchor(double time, double date);
    void scheduleEnd();
    void beginPreview();
    void stopPreview();
    void previewDownloaded();
    QCoro::Task<void> openPreview();
    QCoro::Task<void> readyPreview();
    void startAudio();
    void previewFailed(const QString& reason);
    void raiseFailure();
    void lookUpCatalogPreviews(std::span<const Entry> entries);
    QCoro::Task<void> findCatalogPreviews(std::vector<MusicItemID> ids);
    void catalogLookupEnded();
    std::shared_ptr<MusicAPIClient> catalog();
    AudioPlayer& audio();
    QNetworkAccessManager& network();
    void entryEnded(double date);
    void replaceEntries(qsizetype first, qsizetype last, std::vector<Entry> replacement);
    void appendEntries(std::vector<MusicTrack> tracks);

    State state_;
    Queue queue_;
    std::shared_ptr<PlayerClock> clock_;
    std::shared_ptr<AudioOutput> audioOutput_;
    // Made at the first preview, so a player that never meets one opens no sound device.
    std::unique_ptr<AudioPlayer> audio_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::shared_ptr<MusicAPIClient> catalog_;
    // The catalog previews of the queue's library songs by catalog id; none when the catalog has
    // no preview or the lookup failed.
    QHash<QString, std::optional<QUrl>> catalogPreviews_;
    // Catalog ids being looked up; an entry waiting for one holds its position meanwhile.
    QSet<QString> catalogLookups_;
    // Catalog ids whose lookup failed: their entries fail instead of waiting.
    QSet<QString> catalogLookupsFailed_;
    std::optional<Preview> preview_;
    std::uint64_t previews_ = 0;
    bool silentWithoutPreview_;
    // Entries that failed since audio last started.
    int failures_ = 0;
    ContainerLoader containerLoader_;
    std::chrono::milliseconds containerLoadLimit_;
    std::mt19937_64 random_;
    // Items of a queue that holds collections, until prepareToPlay() loads them.
    std::vector<QueueItem> pending_;
    std::optional<MusicItemID> startingAt_;
    // Raised by every setQueue(), so a preparation of an older queue is dropped.
    std::uint64_t queueGeneration_ = 0;
    // The position of a silent entry: `anchorTime_` seconds into the entry at clock time
    // `anchorDate_`, moving while playing. A preview holds its position here while it downloads.
    double anchorTime_ = 0;
    double anchorDate_ = 0;
};

} // namespace qf
