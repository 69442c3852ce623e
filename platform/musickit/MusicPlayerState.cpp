/*
 * Each setter changes its value only when it differs and then emits changed(), so setting the same
 * value again is silent.
 */
#include "platform/musickit/MusicPlayerState.h"

#include "platform/musickit/ApplicationMusicPlayer.h"

namespace qf {

MusicPlayerState::MusicPlayerState(ApplicationMusicPlayer& player) : player_(player) {}

void MusicPlayerState::setRepeatMode(RepeatMode mode)
{
    if (mode == repeatMode_) {
        return;
    }
    repeatMode_ = mode;
    emit changed();
}

void MusicPlayerState::setShuffleMode(ShuffleMode mode)
{
    if (mode == shuffleMode_) {
        return;
    }
    shuffleMode_ = mode;
    if (mode == ShuffleMode::songs) {
        // The player is asked to shuffle before changed() is emitted; switching from songs to off
        // calls nothing on the player.
        player_.shuffleAfterCurrent();
    }
    emit changed();
}

void MusicPlayerState::setPlaybackStatus(PlaybackStatus status)
{
    if (status == playbackStatus_) {
        return;
    }
    playbackStatus_ = status;
    emit changed();
}

} // namespace qf
