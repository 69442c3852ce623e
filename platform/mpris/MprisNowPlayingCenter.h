#pragma once

#include "platform/mpris/MprisArtworkFile.h"
#include "platform/mpris/NowPlayingCenter.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <map>

class QTimer;

namespace qf {

// The now-playing centre on the session bus, as an MPRIS 2 player
// ("org.mpris.MediaPlayer2.quillfern", object /org/mpris/MediaPlayer2). Nothing is on the bus
// until the first command handler is set.
class MprisNowPlayingCenter : public QObject, public NowPlayingCenter, protected QDBusContext {
    Q_OBJECT

public:
    static constexpr auto baseServiceName = "org.mpris.MediaPlayer2.quillfern";
    static constexpr auto objectPath = "/org/mpris/MediaPlayer2";
    // The name of the installed desktop entry, without ".desktop".
    static constexpr auto desktopEntry = "com.tolvane.quillfern";
    // A new track's metadata is announced once, this long after the track changed: its length and
    // artwork arrive in the moments after it, and each change would redraw the desktop's controls.
    // A track still loading waits on for its length. The status settles with it.
    static constexpr int newTrackSettleMilliseconds = 300;

    // What the application itself does on the desktop's request; each is run in a later pass of
    // the event loop, after the request has been answered.
    struct ApplicationHandlers {
        std::function<void()> raise;
        std::function<void()> quit;
        // The new volume, 0...1.
        std::function<void(double)> volumeChanged;
    };

    explicit MprisNowPlayingCenter(QDBusConnection connection = QDBusConnection::sessionBus(),
                                   QString artworkFolder = QString(), QObject* parent = nullptr);
    ~MprisNowPlayingCenter() override;

    void setNowPlayingInfo(std::optional<NowPlayingInfo> info) override;
    std::optional<NowPlayingInfo> nowPlayingInfo() const override { return info_; }
    void setPlaybackState(NowPlayingPlaybackState state) override;
    void setPlaybackModes(NowPlayingRepeatMode repeatMode, bool shuffle) override;
    void setHandler(RemoteCommand command, Handler handler) override;
    // Set before the first command handler, so the bus never sees CanRaise or CanQuit change.
    void setApplicationHandlers(ApplicationHandlers handlers) { application_ = std::move(handlers); }

    // The bus name taken, empty before the centre is on the bus.
    QString serviceName() const { return serviceName_; }

    // The current track's status and metadata, announced or still settling.
    QString playbackStatus() const;
    QVariantMap metadata() const { return metadata_; }
    // What the player interface exposes, used by its adaptor: what was last announced, so that a
    // client that reads a property and one that follows its signal see the same.
    QString announcedPlaybackStatus() const { return announced_.value("PlaybackStatus").toString(); }
    bool announcedCanSeek() const { return announced_.value("CanSeek").toBool(); }
    QVariantMap announcedMetadata() const { return announcedMetadata_; }
    qint64 positionMicroseconds() const;
    bool canHandle(RemoteCommand command) const { return handlers_.count(command) > 0; }
    QString loopStatus() const;
    bool shuffle() const { return shuffle_; }
    bool canRaise() const { return static_cast<bool>(application_.raise); }
    bool canQuit() const { return static_cast<bool>(application_.quit); }
    double volume() const { return volume_; }

    void perform(RemoteCommand command);
    void seekBy(qint64 offsetMicroseconds);
    // "None", "Track" or "Playlist" asks for that repeat; anything else is refused, with InvalidArgs
    // to a caller on the bus.
    void changeLoopStatus(const QString& status);
    void changeShuffle(bool shuffle);
    void setPosition(const QDBusObjectPath& trackId, qint64 positionMicroseconds);
    void raise();
    void quit();
    // Clamped to 0...1; a value that is not a number changes nothing.
    void changeVolume(double volume);

    // The object path that names a track on the bus, derived from a hash of its identity.
    static QDBusObjectPath trackPath(const QString& trackIdentity);

private:
    void publish();
    // The new track's time to settle is over: its metadata goes out unless it waits for its length.
    void settled();
    // The status and whether seeking is possible, as the bus reads them.
    QVariantMap statuses() const;
    // Sends the changed properties with whichever of the statuses changed since last announced.
    void announce(QVariantMap changed);
    void emitPropertiesChanged(const QVariantMap& changed);

    QDBusConnection connection_;
    MprisArtworkFile artworkFile_;
    QString serviceName_;
    std::map<RemoteCommand, Handler> handlers_;
    ApplicationHandlers application_;
    double volume_ = 1.0;
    std::optional<NowPlayingInfo> info_;
    NowPlayingPlaybackState state_ = NowPlayingPlaybackState::stopped;
    NowPlayingRepeatMode repeatMode_ = NowPlayingRepeatMode::off;
    bool shuffle_ = false;
    QVariantMap metadata_;
    QTimer* newTrackSettling_;
    // The current track has settled but is not announced yet: its length is still on its way.
    bool awaitingLength_ = false;
    // The statuses and metadata as last announced.
    QVariantMap announced_;
    QVariantMap announcedMetadata_;
    QElapsedTimer sinceInfo_;
};

} // namespace qf
