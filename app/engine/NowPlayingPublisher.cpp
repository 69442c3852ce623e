/*
 * Publishes the playback state to the desktop's now-playing centre and turns its remote commands
 * into store actions. start() gives every command a handler that defers its decision to a
 * zero-delay timer, so the decision reads the repeat and shuffle values that update() stored last.
 * update() rebuilds the whole info each time, reusing the loaded artwork only while the artwork
 * key still matches, and starts a fetch when the key changes. fetchArtwork() drops any image whose
 * key is no longer current. stop() raises stopping_ while it pauses and seeks, so an update
 * arriving during those sends marks that track as stopped.
 */
#include "app/engine/NowPlayingPublisher.h"

#include "core/Url.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <climits>

namespace qf {
namespace {

// The artwork's URL template is used as its key: two tracks with the same template share the
// loaded image, and no artwork gives no key.
std::optional<std::string> templateOf(const std::optional<ArtworkRef>& ref)
{
    return ref ? std::optional<std::string>(ref->urlTemplate()) : std::nullopt;
}

// A stable text naming the track; the centre only ever shows a hash of it.
QString identityOf(const ItemRef& ref)
{
    if (const CatalogID* id = ref.catalogID()) {
        return QStringLiteral("catalog:") + QString::fromStdString(id->raw());
    }
    if (const LibraryID* id = ref.libraryID()) {
        return QStringLiteral("library:") + QString::fromStdString(id->raw());
    }
    // Any ref that is neither catalog nor library is read as a local one.
    return QStringLiteral("local:") + QString::fromStdString(ref.localUrl()->relative());
}

// Off, and any value outside the three listed cases, falls through to off; nowPlayingRepeatMode
// below does the same in the other direction.
RepeatMode repeatModeOf(NowPlayingRepeatMode mode)
{
    switch (mode) {
    case NowPlayingRepeatMode::one:
        return RepeatMode::one;
    case NowPlayingRepeatMode::all:
        return RepeatMode::all;
    case NowPlayingRepeatMode::off:
        break;
    }
    return RepeatMode::off;
}

NowPlayingRepeatMode nowPlayingRepeatMode(RepeatMode mode)
{
    switch (mode) {
    case RepeatMode::one:
        return NowPlayingRepeatMode::one;
    case RepeatMode::all:
        return NowPlayingRepeatMode::all;
    case RepeatMode::off:
        break;
    }
    return NowPlayingRepeatMode::off;
}

} // namespace

NowPlayingPublisher::NowPlayingPublisher(NowPlayingCenter& center, ArtworkSource artworkSource, Clock clock,
                                         QObject* parent)
    : QObject(parent), center_(center), artworkSource_(std::move(artworkSource)), clock_(std::move(clock))
{}

void NowPlayingPublisher::start(StoreAccess store)
{
    // A second call changes nothing: the handlers and store access of the first call stay.
    if (started_) {
        return;
    }
    started_ = true;
    store_ = std::move(store);
    using Actions = std::vector<Action>;
    on(RemoteCommand::togglePlayPause, [](const RemoteCommandEvent&) { return Actions{Action::TogglePlayPause{}}; });
    // The store only offers a toggle, so play and pause send it only when the current state
    // differs. A play command while already playing sends nothing.
    on(RemoteCommand::play, [this](const RemoteCommandEvent&) {
        return store_.isPlaying() ? Actions{} : Actions{Action::TogglePlayPause{}};
    });
    on(RemoteCommand::pause, [this](const RemoteCommandEvent&) {
        return store_.isPlaying() ? Actions{Action::TogglePlayPause{}} : Actions{};
    });
    // Stop is registered directly rather than through on(), because it runs stop() instead of
    // returning actions. It is still deferred to a later pass on the main thread.
    center_.setHandler(RemoteCommand::stop,
                       [this](const RemoteCommandEvent&) { QTimer::singleShot(0, this, [this] { stop(); }); });
    on(RemoteCommand::nextTrack, [](const RemoteCommandEvent&) { return Actions{Action::Next{}}; });
    on(RemoteCommand::previousTrack, [](const RemoteCommandEvent&) { return Actions{Action::Previous{}}; });
    on(RemoteCommand::changePlaybackPosition, [](const RemoteCommandEvent& event) {
        return event.positionTime ? Actions{Action::Seek{*event.positionTime}} : Actions{};
    });
    // Repeat only cycles, so a wanted mode is as many steps along the cycle as it lies ahead.
    on(RemoteCommand::changeRepeatMode, [this](const RemoteCommandEvent& event) {
        Actions steps;
        if (!event.repeatMode) {
            return steps;
        }
        const RepeatMode wanted = repeatModeOf(*event.repeatMode);
        // The loop sends one CycleRepeat for each step from the last published mode to the wanted
        // one, and none when they are equal. It ends only because next() eventually reaches the
        // wanted mode.
        for (RepeatMode mode = repeatMode_; mode != wanted; mode = next(mode)) {
            steps.push_back(Action::CycleRepeat{});
        }
        return steps;
    });
    on(RemoteCommand::changeShuffleMode, [this](const RemoteCommandEvent& event) {
        // Shuffle is toggled only when the asked value differs from the one the last update
        // published.
        return event.shuffle && *event.shuffle != shuffle_ ? Actions{Action::ToggleShuffle{}} : Actions{};
    });
}

void NowPlayingPublisher::on(RemoteCommand command,
                             std::function<std::vector<Action>(const RemoteCommandEvent&)> decide)
{
    // The handler answers at once; the decision is taken in a later pass on the main thread,
    // against the state as it is then.
    center_.setHandler(command, [this, decide = std::move(decide)](const RemoteCommandEvent& event) {
        // The event and decide are copied into the timer, since the handler returns before the
        // timer fires. With this publisher as the timer's context, the call is dropped if the
        // publisher is destroyed first.
        QTimer::singleShot(0, this, [this, decide, event] {
            for (Action& action : decide(event)) {
                store_.send(std::move(action));
            }
        });
    });
}

void NowPlayingPublisher::stop()
{
    // Any update that these sends trigger sees stopping_ and records the current track as the
    // stopped one.
    stopping_ = true;
    if (store_.isPlaying()) {
        store_.send(Action::TogglePlayPause{});
    }
    store_.send(Action::Seek{0});
    stopping_ = false;
}

void NowPlayingPublisher::update(const PlaybackState& state)
{
    // Before start() nothing is published, not even the playback modes.
    if (!started_) {
        return;
    }
    // stoppedTrack_ is cleared once anything plays or nothing is current. It is set only while
    // stop() runs. Otherwise it keeps its value, so a stopped track stays shown as stopped through
    // later pauses until it plays.
    if (state.isPlaying() || !state.current) {
        stoppedTrack_.reset();
    } else if (stopping_) {
        stoppedTrack_ = state.current->ref();
    }
    repeatMode_ = state.repeatMode;
    shuffle_ = state.shuffle;
    center_.setPlaybackModes(nowPlayingRepeatMode(state.repeatMode), state.shuffle);
    if (!state.current) {
        center_.setNowPlayingInfo(std::nullopt);
        center_.setPlaybackState(NowPlayingPlaybackState::stopped);
        return;
    }
    const Track& track = *state.current;
    const std::optional<std::string> key = templateOf(track.artwork());

    NowPlayingInfo info;
    info.title = QString::fromUtf8(track.title());
    info.artist = QString::fromUtf8(track.artist());
    info.album = QString::fromUtf8(track.album());
    // While a track loads, how long it plays (a preview, say) is known only once the engine tells.
    const bool lengthTold =
        state.audibleLength && state.audibleLength->track == track.ref() && state.audibleLength->seconds > 0;
    info.lengthPending = state.status == PlaybackStatus::loading && !lengthTold;
    // A pending length is published as 0 rather than a guess that would later jump.
    info.duration = info.lengthPending ? 0 : state.length();
    info.elapsed = state.elapsed(clock_());
    // Loading and paused states publish rate 0, so the centre does not advance elapsed time on its
    // own.
    info.playbackRate = state.status == PlaybackStatus::playing ? 1.0 : 0.0;
    info.trackIdentity = identityOf(track.ref());
    // The track number is published only when it lies in 1..INT_MAX, so the int cast cannot wrap.
    // Zero or a larger number leaves it unset.
    if (track.trackNumber() && *track.trackNumber() > 0 && *track.trackNumber() <= INT_MAX) {
        info.trackNumber = static_cast<int>(*track.trackNumber());
    }
    // Built again from the path's bytes, which need not be text: the location names this very file.
    if (const Url* url = track.ref().localUrl()) {
        if (const std::optional<std::string> path = url->localPath()) {
            info.fileUrl = QString::fromStdString(Url::fromLocalPath(*path).relative());
        }
    }
    // The old image is reused only for the same key. A track with different artwork is published
    // without an image until its fetch lands.
    if (artwork_ && key == artworkKey_) {
        info.artwork = artwork_;
    }
    center_.setNowPlayingInfo(std::move(info));
    // A track still loading is not heard yet: the controls show it paused until it is.
    if (state.status == PlaybackStatus::playing) {
        center_.setPlaybackState(NowPlayingPlaybackState::playing);
    } else if (stoppedTrack_ == track.ref()) {
        center_.setPlaybackState(NowPlayingPlaybackState::stopped);
    } else {
        center_.setPlaybackState(NowPlayingPlaybackState::paused);
    }

    // A fetch starts only on a key change, so repeated updates for one track never refetch. No
    // artwork following no artwork also starts nothing.
    if (key != artworkKey_) {
        loadArtwork(track.artwork());
    }
}

void NowPlayingPublisher::loadArtwork(const std::optional<ArtworkRef>& ref)
{
    // The key is recorded before fetching, so a fetch for an older key is recognised as stale when
    // it lands. The old image is cleared, so it cannot appear beside a new track.
    artworkKey_ = templateOf(ref);
    artwork_.reset();
    if (!ref) {
        return;
    }
    // When no URL exists at this size, the key still stays recorded, so later updates for this
    // track do not try again.
    const std::optional<Url> url = ref->url(artworkPixels);
    if (!url) {
        return;
    }
    // The fetch task is not awaited here; it finishes on its own and checks the key itself.
    fetchArtwork(QUrl(QString::fromStdString(url->relative())), *artworkKey_);
}

QCoro::Task<> NowPlayingPublisher::fetchArtwork(QUrl url, std::string key)
{
    // The publisher may be destroyed while the image loads, so this pointer is checked before any
    // member is touched.
    QPointer<NowPlayingPublisher> self(this);
    std::optional<QImage> image = co_await artworkSource_(std::move(url), artworkPixels);
    // A late image for a track that is no longer current changes nothing.
    if (!self || !image || artworkKey_ != key) {
        co_return;
    }
    artwork_ = std::move(image);
    // The info already published is patched rather than rebuilt. If the centre holds no info, the
    // image is only kept for the next update.
    if (std::optional<NowPlayingInfo> info = center_.nowPlayingInfo()) {
        info->artwork = artwork_;
        center_.setNowPlayingInfo(std::move(info));
    }
}

} // namespace qf
