/*
 * Forwards each MPRIS property read, property write and method call from the two D-Bus adaptors to
 * the now-playing center. The center holds all state and the registered command handlers. The
 * adaptors keep only a pointer to it and do no checking of their own, except that a Rate write of
 * zero becomes a pause.
 */
#include "platform/mpris/MprisAdaptors.h"

#include "platform/mpris/MprisNowPlayingCenter.h"

namespace qf {

MprisRootAdaptor::MprisRootAdaptor(MprisNowPlayingCenter* center, QObject* parent)
    : QDBusAbstractAdaptor(parent), center_(center)
{}

bool MprisRootAdaptor::canQuit() const
{
    return center_->canQuit();
}
bool MprisRootAdaptor::canRaise() const
{
    return center_->canRaise();
}
QString MprisRootAdaptor::desktopEntry() const
{
    // The desktop entry is a constant of the center's class, so it is the same for every instance.
    return QString::fromLatin1(MprisNowPlayingCenter::desktopEntry);
}
void MprisRootAdaptor::Raise()
{
    center_->raise();
}
void MprisRootAdaptor::Quit()
{
    center_->quit();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisNowPlayingCenter* center, QObject* parent)
    : QDBusAbstractAdaptor(parent), center_(center)
{}

// Returns the status last sent in a PropertiesChanged signal, not the live one, so a read agrees
// with what listeners were told, even while a new track settles.
QString MprisPlayerAdaptor::playbackStatus() const
{
    return center_->announcedPlaybackStatus();
}
QString MprisPlayerAdaptor::loopStatus() const
{
    return center_->loopStatus();
}
void MprisPlayerAdaptor::setLoopStatus(const QString& status)
{
    center_->changeLoopStatus(status);
}
void MprisPlayerAdaptor::setRate(double rate)
{
    // The comparison is exact: a very small rate such as 0.001 is ignored like any other nonzero
    // rate.
    if (rate == 0) {
        center_->perform(RemoteCommand::pause);
    }
}
bool MprisPlayerAdaptor::shuffle() const
{
    return center_->shuffle();
}
void MprisPlayerAdaptor::setShuffle(bool shuffle)
{
    center_->changeShuffle(shuffle);
}
QVariantMap MprisPlayerAdaptor::metadata() const
{
    return center_->announcedMetadata();
}
double MprisPlayerAdaptor::volume() const
{
    return center_->volume();
}
void MprisPlayerAdaptor::setVolume(double volume)
{
    center_->changeVolume(volume);
}
qlonglong MprisPlayerAdaptor::position() const
{
    return center_->positionMicroseconds();
}
// Each Can* property reports whether a handler is registered for that command, not whether the
// command would succeed now.
bool MprisPlayerAdaptor::canGoNext() const
{
    return center_->canHandle(RemoteCommand::nextTrack);
}
bool MprisPlayerAdaptor::canGoPrevious() const
{
    return center_->canHandle(RemoteCommand::previousTrack);
}
bool MprisPlayerAdaptor::canPlay() const
{
    return center_->canHandle(RemoteCommand::play);
}
bool MprisPlayerAdaptor::canPause() const
{
    return center_->canHandle(RemoteCommand::pause);
}
bool MprisPlayerAdaptor::canSeek() const
{
    // Like PlaybackStatus, this reads the announced value rather than recomputing it.
    return center_->announcedCanSeek();
}

void MprisPlayerAdaptor::Next()
{
    center_->perform(RemoteCommand::nextTrack);
}
void MprisPlayerAdaptor::Previous()
{
    center_->perform(RemoteCommand::previousTrack);
}
void MprisPlayerAdaptor::Pause()
{
    center_->perform(RemoteCommand::pause);
}
void MprisPlayerAdaptor::PlayPause()
{
    center_->perform(RemoteCommand::togglePlayPause);
}
void MprisPlayerAdaptor::Stop()
{
    center_->perform(RemoteCommand::stop);
}
void MprisPlayerAdaptor::Play()
{
    center_->perform(RemoteCommand::play);
}
void MprisPlayerAdaptor::Seek(qlonglong offset)
{
    // The offset is relative and in microseconds. The center saturates it, clamps the target at
    // zero and may move to the next track instead.
    center_->seekBy(offset);
}
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position)
{
    // The position is absolute; the center ignores it for any track id other than the current one.
    center_->setPosition(trackId, position);
}

} // namespace qf
