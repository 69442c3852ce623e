/*
 * Publishes the application's now-playing state as an MPRIS player on D-Bus and turns requests
 * from desktop controls into calls to registered command handlers. The application feeds in track
 * info, playback state, modes and volume. The center builds Metadata, keeps copies of the statuses
 * and metadata it last announced, and sends PropertiesChanged only for the values that differ. A
 * new track starts a settling timer that holds announcements back, so a burst of updates goes out
 * as one signal. The service is published when a handler is first registered, and no signal is
 * sent before that.
 */
#include "platform/mpris/MprisNowPlayingCenter.h"

#include "platform/mpris/MprisAdaptors.h"
#include "platform/mpris/MprisPropertiesAdaptor.h"

#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unistd.h>

namespace qf {
namespace {

constexpr auto playerInterface = "org.mpris.MediaPlayer2.Player";
constexpr double microsecondsPerSecond = 1e6;

qint64 toMicroseconds(double seconds)
{
    // Non-finite input gives 0; otherwise the value is rounded, so 2.5 s becomes 2500000.
    return std::isfinite(seconds) ? static_cast<qint64>(std::llround(seconds * microsecondsPerSecond)) : 0;
}

} // namespace

MprisNowPlayingCenter::MprisNowPlayingCenter(QDBusConnection connection, QString artworkFolder, QObject* parent)
    : QObject(parent), connection_(std::move(connection)),
      artworkFile_(artworkFolder.isEmpty()
                       ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/now-playing"
                       : std::move(artworkFolder)),
      newTrackSettling_(new QTimer(this))
{
    // The timer fires once per start, and restarting it while it runs pushes the announcement
    // further back.
    newTrackSettling_->setSingleShot(true);
    newTrackSettling_->setInterval(newTrackSettleMilliseconds);
    connect(newTrackSettling_, &QTimer::timeout, this, &MprisNowPlayingCenter::settled);
    // The adaptors become children of this object and are exported along with it when publish()
    // registers the object path.
    new MprisRootAdaptor(this, this);
    new MprisPlayerAdaptor(this, this);
    new MprisPropertiesAdaptor(this);
    // The MPRIS placeholder track id stands for "no track" until info arrives.
    metadata_ = {{"mpris:trackid", QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/TrackList/NoTrack"))}};
    announcedMetadata_ = metadata_;
    // The initial statuses count as already announced, so the first announce() reports only values
    // that really changed.
    announced_ = statuses();
    sinceInfo_.start();
}

MprisNowPlayingCenter::~MprisNowPlayingCenter()
{
    artworkFile_.remove();
    if (!serviceName_.isEmpty()) {
        connection_.unregisterObject(objectPath);
        connection_.unregisterService(serviceName_);
    }
}

void MprisNowPlayingCenter::setHandler(RemoteCommand command, Handler handler)
{
    handlers_[command] = std::move(handler);
    // Publishing is tried whenever a handler is set while no name is held, so a failed attempt is
    // retried on the next call.
    if (serviceName_.isEmpty()) {
        publish();
    }
}

void MprisNowPlayingCenter::publish()
{
    if (!connection_.isConnected() || !connection_.registerObject(objectPath, this, QDBusConnection::ExportAdaptors)) {
        return;
    }
    // A second process (or a stale one) may hold the name; MPRIS allows an instance suffix.
    const QString base = QString::fromLatin1(baseServiceName);
    // For example, with process id 4242 the second candidate is the base name plus
    // ".instance4242".
    for (const QString& name : {base, base + ".instance" + QString::number(getpid())}) {
        if (connection_.registerService(name)) {
            serviceName_ = name;
            return;
        }
    }
    // Neither name could be taken, so the object is unregistered again and a later publish() can
    // register it afresh.
    connection_.unregisterObject(objectPath);
}

QDBusObjectPath MprisNowPlayingCenter::trackPath(const QString& trackIdentity)
{
    // Hashing the identity turns any text into a valid object path that is the same each time for
    // the same track; 32 hex characters are kept.
    const QByteArray hash = QCryptographicHash::hash(trackIdentity.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDBusObjectPath(QStringLiteral("/org/quillfern/track/t") + QString::fromLatin1(hash.left(32)));
}

void MprisNowPlayingCenter::setNowPlayingInfo(std::optional<NowPlayingInfo> info)
{
    // The position is taken from the old info before it is replaced, so a jump within the track
    // can be detected below.
    const qint64 positionBefore = positionMicroseconds();
    const bool sameTrack = info && info_ && info->trackIdentity == info_->trackIdentity;
    info_ = std::move(info);
    // Restarts the clock that positionMicroseconds() extrapolates from, since elapsed now refers
    // to this moment.
    sinceInfo_.restart();

    QVariantMap metadata;
    if (info_) {
        metadata.insert("mpris:trackid", QVariant::fromValue(trackPath(info_->trackIdentity)));
        // A length not known yet is left out rather than said to be nothing.
        if (info_->duration > 0) {
            metadata.insert("mpris:length", toMicroseconds(info_->duration));
        }
        metadata.insert("xesam:title", info_->title);
        // xesam:artist is a list of strings, so the single artist is wrapped in a one-element
        // list.
        metadata.insert("xesam:artist", QStringList{info_->artist});
        metadata.insert("xesam:album", info_->album);
        if (info_->trackNumber) {
            metadata.insert("xesam:trackNumber", *info_->trackNumber);
        }
        if (!info_->fileUrl.isEmpty()) {
            metadata.insert("xesam:url", info_->fileUrl);
        }
        if (info_->artwork) {
            const QString url = artworkFile_.urlFor(*info_->artwork);
            if (!url.isEmpty()) {
                metadata.insert("mpris:artUrl", url);
            }
        } else {
            // A track without artwork deletes the previous artwork file instead of leaving it
            // behind.
            artworkFile_.remove();
        }
    } else {
        metadata.insert("mpris:trackid",
                        QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/TrackList/NoTrack")));
    }

    const bool metadataChanged = metadata != metadata_;
    if (metadataChanged) {
        metadata_ = metadata;
        // Only a different track starts settling; a change within the same track is not delayed.
        if (!sameTrack) {
            awaitingLength_ = false;
            newTrackSettling_->start();
        }
    }
    // While settling, nothing is announced: settled() sends everything at once when the timer
    // fires.
    if (!newTrackSettling_->isActive()) {
        QVariantMap changed;
        if (info_ && info_->lengthPending) {
            // The track loads again (played after a relaunch, say): its length is on its way.
            awaitingLength_ = true;
        } else if (awaitingLength_ || (sameTrack && metadataChanged)) {
            awaitingLength_ = false;
            changed.insert("Metadata", metadata_);
        }
        // announce() is called even with an empty map, so that status changes still go out.
        announce(changed);
    }

    // Position is read on demand; a jump within one track is announced so controls resync.
    const qint64 positionNow = positionMicroseconds();
    // The threshold is one second. Moving from 10.0 s to 10.8 s announces nothing, while a jump to
    // 42 s sends Seeked.
    if (sameTrack && std::llabs(positionNow - positionBefore) > toMicroseconds(1.0) && !serviceName_.isEmpty()) {
        QDBusMessage seeked = QDBusMessage::createSignal(objectPath, playerInterface, "Seeked");
        seeked << positionNow;
        connection_.send(seeked);
    }
}

void MprisNowPlayingCenter::setPlaybackState(NowPlayingPlaybackState state)
{
    // The state is stored even while settling; settled() will include it in its single
    // announcement.
    state_ = state;
    if (!newTrackSettling_->isActive()) {
        announce({});
    }
}

void MprisNowPlayingCenter::settled()
{
    // Metadata is held back while the length is still pending; the next info update releases it
    // through awaitingLength_.
    if (info_ && info_->lengthPending) {
        awaitingLength_ = true;
        announce({});
    } else {
        announce({{"Metadata", metadata_}});
    }
}

QVariantMap MprisNowPlayingCenter::statuses() const
{
    // CanSeek needs both a current track and a registered changePlaybackPosition handler.
    return {{"PlaybackStatus", playbackStatus()},
            {"CanSeek", info_.has_value() && canHandle(RemoteCommand::changePlaybackPosition)}};
}

void MprisNowPlayingCenter::announce(QVariantMap changed)
{
    const QVariantMap now = statuses();
    for (auto status = now.begin(); status != now.end(); ++status) {
        // Only statuses whose value differs from the last announced one are added to the outgoing
        // map.
        if (announced_.value(status.key()) != status.value()) {
            changed.insert(status.key(), status.value());
        }
    }
    announced_ = now;
    if (const auto metadata = changed.constFind("Metadata"); metadata != changed.constEnd()) {
        // The copy read by the Metadata property is updated only when Metadata is actually sent.
        announcedMetadata_ = metadata->toMap();
    }
    emitPropertiesChanged(changed);
}

void MprisNowPlayingCenter::setPlaybackModes(NowPlayingRepeatMode repeatMode, bool shuffle)
{
    // Unchanged modes send nothing; a change sends both values, even if only one of them changed.
    if (repeatMode == repeatMode_ && shuffle == shuffle_) {
        return;
    }
    repeatMode_ = repeatMode;
    shuffle_ = shuffle;
    emitPropertiesChanged({{"LoopStatus", loopStatus()}, {"Shuffle", shuffle_}});
}

QString MprisNowPlayingCenter::loopStatus() const
{
    switch (repeatMode_) {
    case NowPlayingRepeatMode::one:
        return QStringLiteral("Track");
    case NowPlayingRepeatMode::all:
        return QStringLiteral("Playlist");
    case NowPlayingRepeatMode::off:
        break;
    }
    return QStringLiteral("None");
}

QString MprisNowPlayingCenter::playbackStatus() const
{
    // Without a track the status is Stopped, whatever state_ holds.
    if (!info_) {
        return QStringLiteral("Stopped");
    }
    switch (state_) {
    case NowPlayingPlaybackState::playing:
        return QStringLiteral("Playing");
    case NowPlayingPlaybackState::paused:
        return QStringLiteral("Paused");
    case NowPlayingPlaybackState::stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

qint64 MprisNowPlayingCenter::positionMicroseconds() const
{
    if (!info_) {
        return 0;
    }
    // For example, elapsed 30 s at rate 1 with 2500 ms since the update gives 32.5 s.
    double seconds = info_->elapsed + info_->playbackRate * static_cast<double>(sinceInfo_.elapsed()) / 1000.0;
    if (!std::isfinite(seconds)) {
        seconds = 0;
    }
    const double duration = std::isfinite(info_->duration) ? std::max(0.0, info_->duration) : 0.0;
    // The result is clamped to 0–duration, so with a duration of 0 (unknown) the position is
    // always 0.
    return toMicroseconds(std::clamp(seconds, 0.0, duration));
}

void MprisNowPlayingCenter::perform(RemoteCommand command)
{
    const auto handler = handlers_.find(command);
    if (handler != handlers_.end()) {
        // Plain commands carry no position, repeat mode or shuffle value.
        handler->second(RemoteCommandEvent{command, std::nullopt, std::nullopt, std::nullopt});
    }
}

void MprisNowPlayingCenter::seekBy(qint64 offsetMicroseconds)
{
    if (!info_) {
        return;
    }
    // The offset is the caller's: any 64-bit value, so the sum saturates instead of wrapping.
    qint64 sum = 0;
    // __builtin_add_overflow reports wrapping, and the sum is then replaced by the limit in the
    // offset's direction.
    if (__builtin_add_overflow(positionMicroseconds(), offsetMicroseconds, &sum)) {
        sum = offsetMicroseconds > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    const qint64 target = std::max<qint64>(0, sum);
    // Seeking past the end moves on, as MPRIS asks of players; a track whose end is not known yet has none.
    if (info_->duration > 0 && target > toMicroseconds(info_->duration)) {
        perform(RemoteCommand::nextTrack);
        return;
    }
    const auto handler = handlers_.find(RemoteCommand::changePlaybackPosition);
    if (handler != handlers_.end()) {
        handler->second({RemoteCommand::changePlaybackPosition, static_cast<double>(target) / microsecondsPerSecond,
                         std::nullopt, std::nullopt});
    }
}

void MprisNowPlayingCenter::changeLoopStatus(const QString& status)
{
    // Matching is exact and case-sensitive, so "track" is rejected.
    const std::map<QString, NowPlayingRepeatMode> modes = {{QStringLiteral("None"), NowPlayingRepeatMode::off},
                                                           {QStringLiteral("Track"), NowPlayingRepeatMode::one},
                                                           {QStringLiteral("Playlist"), NowPlayingRepeatMode::all}};
    const auto repeatMode = modes.find(status);
    if (repeatMode == modes.end()) {
        // An error reply can only be sent while a D-Bus call is being handled; a direct call with
        // a bad value just returns.
        if (calledFromDBus()) {
            sendErrorReply(QDBusError::InvalidArgs,
                           QStringLiteral("LoopStatus is None, Track or Playlist, not \"%1\"").arg(status));
        }
        return;
    }
    const auto handler = handlers_.find(RemoteCommand::changeRepeatMode);
    if (handler != handlers_.end()) {
        handler->second({RemoteCommand::changeRepeatMode, std::nullopt, repeatMode->second, std::nullopt});
    }
}

void MprisNowPlayingCenter::changeShuffle(bool shuffle)
{
    const auto handler = handlers_.find(RemoteCommand::changeShuffleMode);
    if (handler != handlers_.end()) {
        handler->second({RemoteCommand::changeShuffleMode, std::nullopt, std::nullopt, shuffle});
    }
}

void MprisNowPlayingCenter::setPosition(const QDBusObjectPath& trackId, qint64 positionMicroseconds)
{
    // A request for another track (one that has since ended, say) is stale and does nothing.
    if (!info_ || trackId != trackPath(info_->trackIdentity) || positionMicroseconds < 0 ||
        positionMicroseconds > toMicroseconds(info_->duration)) {
        return;
    }
    const auto handler = handlers_.find(RemoteCommand::changePlaybackPosition);
    if (handler != handlers_.end()) {
        handler->second({RemoteCommand::changePlaybackPosition,
                         static_cast<double>(positionMicroseconds) / microsecondsPerSecond, std::nullopt,
                         std::nullopt});
    }
}

void MprisNowPlayingCenter::raise()
{
    if (application_.raise) {
        // Queued to the event loop, so the callback runs after this D-Bus call returns rather than
        // inside it, and is dropped if this object is deleted first.
        QTimer::singleShot(0, this, application_.raise);
    }
}

void MprisNowPlayingCenter::quit()
{
    if (application_.quit) {
        QTimer::singleShot(0, this, application_.quit);
    }
}

void MprisNowPlayingCenter::changeVolume(double volume)
{
    if (std::isnan(volume)) {
        return;
    }
    // For example, 1.4 becomes 1.0; if that equals the current volume, nothing is called or
    // signalled.
    const double level = std::clamp(volume, 0.0, 1.0);
    if (level == volume_) {
        return;
    }
    volume_ = level;
    if (application_.volumeChanged) {
        // The application is told first, then listeners on the bus.
        application_.volumeChanged(volume_);
    }
    emitPropertiesChanged({{"Volume", volume_}});
}

void MprisNowPlayingCenter::emitPropertiesChanged(const QVariantMap& changed)
{
    // Nothing is sent before a service name is held, and an empty change set sends no signal.
    if (serviceName_.isEmpty() || changed.isEmpty()) {
        return;
    }
    QDBusMessage signal =
        QDBusMessage::createSignal(objectPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
    // The PropertiesChanged arguments are the interface name, the changed values and an empty list
    // of invalidated names.
    signal << QString::fromLatin1(playerInterface) << changed << QStringList();
    connection_.send(signal);
}

} // namespace qf
