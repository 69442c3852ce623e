#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace qf {

// What the desktop's media controls show for the current track.
struct NowPlayingInfo {
    QString title;
    QString artist;
    QString album;
    // 0 while not known.
    double duration = 0;
    // The track is still loading and its length is on its way: the controls hear of the track once
    // the length has come, or once it has stopped loading without one.
    bool lengthPending = false;
    double elapsed = 0;
    // 1 while the clock runs, 0 while it stands (paused or still loading).
    double playbackRate = 0;
    std::optional<QImage> artwork;
    std::optional<int> trackNumber;
    // The file's location, for a local file only.
    QString fileUrl;
    // Identifies the track for the controls; never shown, only hashed.
    QString trackIdentity;

    bool operator==(const NowPlayingInfo& other) const
    {
        return title == other.title && artist == other.artist && album == other.album && duration == other.duration &&
               lengthPending == other.lengthPending && elapsed == other.elapsed && playbackRate == other.playbackRate &&
               artwork.has_value() == other.artwork.has_value() &&
               (!artwork || artwork->cacheKey() == other.artwork->cacheKey() || *artwork == *other.artwork) &&
               trackNumber == other.trackNumber && fileUrl == other.fileUrl && trackIdentity == other.trackIdentity;
    }
};

enum class NowPlayingPlaybackState { stopped, playing, paused };

enum class NowPlayingRepeatMode { off, one, all };

enum class RemoteCommand {
    togglePlayPause,
    play,
    pause,
    // Pauses and goes back to the start of the track, so that play starts it again.
    stop,
    nextTrack,
    previousTrack,
    changePlaybackPosition,
    changeRepeatMode,
    changeShuffleMode
};

struct RemoteCommandEvent {
    RemoteCommand command = RemoteCommand::togglePlayPause;
    // Set for a change-position event only.
    std::optional<double> positionTime;
    // Set for a change-repeat event only.
    std::optional<NowPlayingRepeatMode> repeatMode;
    // Set for a change-shuffle event only.
    std::optional<bool> shuffle;
};

// The desktop's now-playing information and remote commands, as one object.
class NowPlayingCenter {
public:
    using Handler = std::function<void(const RemoteCommandEvent&)>;

    virtual ~NowPlayingCenter() = default;

    virtual void setNowPlayingInfo(std::optional<NowPlayingInfo> info) = 0;
    virtual std::optional<NowPlayingInfo> nowPlayingInfo() const = 0;
    virtual void setPlaybackState(NowPlayingPlaybackState state) = 0;
    // The player's repeat and shuffle, which the controls show and may ask to change.
    virtual void setPlaybackModes(NowPlayingRepeatMode repeatMode, bool shuffle) = 0;
    // Enables the command and sets its one handler; the first call makes the app visible to
    // the desktop's media controls.
    virtual void setHandler(RemoteCommand command, Handler handler) = 0;
};

} // namespace qf
