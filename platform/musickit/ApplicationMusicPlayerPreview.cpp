// The preview audio of the current entry: its download, the audio layer that plays it, and the
// failure of an entry that has none.
#include "platform/musickit/ApplicationMusicPlayer.h"

#include "platform/audio/AudioBackendLoader.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/musickit/ApplicationMusicPlayerParts.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

#include <QDeadlineTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>

#include <utility>

namespace qf {

namespace {

using Status = MusicPlayerState::PlaybackStatus;

} // namespace

void ApplicationMusicPlayer::beginPreview()
{
    const Entry* entry = current();
    if (entry == nullptr) {
        return;
    }
    const Song* song = std::get_if<Song>(&entry->item);
    std::optional<QUrl> url = song != nullptr ? song->previewURL : std::nullopt;
    if (const MusicItemID* catalogID = playerParts::catalogSongWanted(*entry)) {
        if (catalogLookups_.contains(catalogID->rawValue)) {
            // Held where it stands until the catalog answers, as while a preview downloads.
            preview_ = Preview{entry->id, nullptr, std::nullopt, ++previews_};
            return;
        }
        url = catalogPreviews_.value(catalogID->rawValue);
        if (catalogLookupsFailed_.contains(catalogID->rawValue)) {
            preview_ = Preview{entry->id, nullptr, std::nullopt, ++previews_};
            preview_->failure = QStringLiteral("its preview could not be looked up in the catalog");
            return;
        }
    }
    if (!url) {
        if (!silentWithoutPreview_) {
            preview_ = Preview{entry->id, nullptr, std::nullopt, ++previews_};
            preview_->failure = QStringLiteral("Apple Music offers no preview for it");
        }
        return;
    }
    preview_ = Preview{entry->id, std::make_unique<PreviewDownload>(network(), *url, this), std::nullopt, ++previews_};
    connect(preview_->download.get(), &PreviewDownload::finished, this, &ApplicationMusicPlayer::previewDownloaded);
}

void ApplicationMusicPlayer::stopPreview()
{
    if (preview_ && preview_->token) {
        audio_->stop();
    }
    preview_.reset();
}

// Until the current entry's preview is open or has failed, opening a downloaded one at once; no
// longer than previewPrepareLimit, and not past a change of the entry. It looks every few
// milliseconds: a sleep outlives the player, where a wait on its signal would hang on its end.
QCoro::Task<void> ApplicationMusicPlayer::readyPreview()
{
    QPointer<ApplicationMusicPlayer> self(this);
    const Entry* entry = current();
    if (entry == nullptr) {
        co_return;
    }
    const QString entryId = entry->id;
    const QDeadlineTimer limit(previewPrepareLimit);
    while (self && preview_ && preview_->entryId == entryId && !preview_->token && !preview_->failure &&
           !limit.hasExpired()) {
        if (preview_->waiting) {
            co_await openPreview();
        } else {
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        }
    }
}

void ApplicationMusicPlayer::previewDownloaded()
{
    if (!preview_ || preview_->token) {
        return;
    }
    if (!preview_->download->succeeded()) {
        previewFailed(preview_->download->failure());
        return;
    }
    preview_->waiting = true;
    // A preview downloaded ahead of playing opens its file now only when that is cheap: loading
    // the audio module for a player that may never play costs tens of megabytes. A preparation
    // waiting for it opens it either way.
    if (state_.playbackStatus() == Status::playing || AudioBackendLoader::isLoaded()) {
        openPreview();
    }
}

QCoro::Task<void> ApplicationMusicPlayer::openPreview()
{
    QPointer<ApplicationMusicPlayer> self(this);
    const std::uint64_t serial = preview_->serial;
    preview_->waiting = false;
    if (!AudioBackendLoader::isLoaded()) {
        co_await AudioBackendLoader::loadInBackground();
        if (!self || !preview_ || preview_->serial != serial) {
            co_return;
        }
    }
    try {
        preview_->token = audio().open(QFile::encodeName(preview_->download->filePath()).toStdString(), anchorTime_);
    } catch (const AudioError&) {
        previewFailed(QStringLiteral("its preview is not audio that can be decoded"));
        co_return;
    }
    emit playbackDurationChanged();
    if (state_.playbackStatus() == Status::playing) {
        startAudio();
    }
}

// The output opens here; an output that cannot open fails the entry.
void ApplicationMusicPlayer::startAudio()
{
    try {
        audio_->play();
        failures_ = 0;
    } catch (const AudioError& error) {
        previewFailed(QString::fromStdString(error.what()));
    }
}

void ApplicationMusicPlayer::previewFailed(const QString& reason)
{
    if (preview_->token) {
        audio_->stop();
        preview_->token.reset();
    }
    preview_->failure = reason;
    anchor(0, clock_->now());
    if (state_.playbackStatus() == Status::playing) {
        raiseFailure();
    }
}

// The current entry, playing, has no audio: the queue moves on as when an entry ends (repeating
// one entry would only fail it again), unless this ends a run of failures.
void ApplicationMusicPlayer::raiseFailure()
{
    Failure failure{current()->title, preview_->failure.value_or(QString()), ++failures_ >= failuresInARow};
    if (failure.stoppedPlaying) {
        failures_ = 0;
        clock_->cancelWake();
        anchor(0, clock_->now());
        state_.setPlaybackStatus(Status::paused);
        emit failed(failure);
        return;
    }
    emit failed(failure);
    enterNextEntry();
}

AudioPlayer& ApplicationMusicPlayer::audio()
{
    if (!audio_) {
        audio_ = std::make_unique<AudioPlayer>(audioOutput_);
        audio_->setFinishedHandler([this](std::uint64_t token) {
            if (preview_ && preview_->token == token) {
                entryEnded(clock_->now());
            }
        });
        audio_->setHeardHandler([this](std::uint64_t token) {
            if (preview_ && preview_->token == token && !std::exchange(preview_->heard, true)) {
                emit heard();
            }
        });
    }
    return *audio_;
}

QNetworkAccessManager& ApplicationMusicPlayer::network()
{
    if (!network_) {
        network_ = std::make_unique<QNetworkAccessManager>();
    }
    return *network_;
}

} // namespace qf
