#pragma once

#include <QObject>

namespace qf {

class ApplicationMusicPlayer;

// The application music player's status and modes. changed() follows every change
// of the status or of a mode; the playback time moves without notice.
class MusicPlayerState : public QObject {
    Q_OBJECT
public:
    enum class PlaybackStatus { stopped, playing, paused, interrupted, seekingForward, seekingBackward };
    enum class RepeatMode { none, one, all };
    enum class ShuffleMode { off, songs };

    PlaybackStatus playbackStatus() const { return playbackStatus_; }
    RepeatMode repeatMode() const { return repeatMode_; }
    ShuffleMode shuffleMode() const { return shuffleMode_; }

    void setRepeatMode(RepeatMode mode);
    // Turning shuffle on shuffles the entries after the current one; turning it off keeps the order.
    void setShuffleMode(ShuffleMode mode);

signals:
    void changed();

private:
    friend class ApplicationMusicPlayer;

    explicit MusicPlayerState(ApplicationMusicPlayer& player);
    void setPlaybackStatus(PlaybackStatus status);

    ApplicationMusicPlayer& player_;
    PlaybackStatus playbackStatus_ = PlaybackStatus::stopped;
    RepeatMode repeatMode_ = RepeatMode::none;
    ShuffleMode shuffleMode_ = ShuffleMode::off;
};

} // namespace qf
