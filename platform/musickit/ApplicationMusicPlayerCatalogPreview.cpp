// The catalog previews of library songs: each run of entries looked up in as few catalog requests
// as it takes, and the current entry let go once its answer is in.
#include "platform/musickit/ApplicationMusicPlayer.h"

#include "platform/musickit/ApplicationMusicPlayerParts.h"
#include "platform/musickit/MusicAPIClient.h"
#include "platform/musickit/MusicCatalogResourceRequest.h"
#include "platform/musickit/MusicKitError.h"

#include <QPointer>

namespace qf {

namespace {

using Status = MusicPlayerState::PlaybackStatus;

// The catalog songs of the ids, in as few requests as the catalog allows; none when the lookup
// failed. The client is shared so it outlives a player deleted mid-request.
QCoro::Task<std::optional<std::vector<Song>>> catalogSongs(std::shared_ptr<MusicAPIClient> client,
                                                           std::vector<MusicItemID> ids)
{
    try {
        const auto request = MusicCatalogResourceRequest<Song>::memberOf(std::move(ids));
        MusicItemCollection<Song> response = co_await request.response(*client);
        co_return std::move(response.items);
    } catch (const MusicKitError&) {
        co_return std::nullopt;
    }
}

} // namespace

void ApplicationMusicPlayer::lookUpCatalogPreviews(std::span<const Entry> entries)
{
    std::vector<MusicItemID> ids;
    for (const Entry& entry : entries) {
        const MusicItemID* id = playerParts::catalogSongWanted(entry);
        if (id != nullptr && !catalogPreviews_.contains(id->rawValue) && !catalogLookups_.contains(id->rawValue)) {
            catalogLookups_.insert(id->rawValue);
            ids.push_back(*id);
        }
    }
    if (!ids.empty()) {
        // Runs on its own; the entries wait in beginPreview() meanwhile.
        findCatalogPreviews(std::move(ids));
    }
}

QCoro::Task<void> ApplicationMusicPlayer::findCatalogPreviews(std::vector<MusicItemID> ids)
{
    QPointer<ApplicationMusicPlayer> self(this);
    const std::uint64_t generation = queueGeneration_;
    const std::optional<std::vector<Song>> songs = co_await catalogSongs(catalog(), ids);
    if (!self || generation != queueGeneration_) {
        co_return;
    }
    for (const MusicItemID& id : ids) {
        catalogLookups_.remove(id.rawValue);
        catalogPreviews_.insert(id.rawValue, std::nullopt);
        if (!songs) {
            catalogLookupsFailed_.insert(id.rawValue);
        }
    }
    for (const Song& song : songs.value_or(std::vector<Song>{})) {
        catalogPreviews_.insert(song.id.rawValue, song.previewURL);
    }
    catalogLookupEnded();
}

// The current entry may have waited for its catalog preview: it fetches it now, fails without
// one, or plays on silently from where it held.
void ApplicationMusicPlayer::catalogLookupEnded()
{
    if (!preview_ || preview_->download || preview_->failure) {
        return;
    }
    preview_.reset();
    beginPreview();
    if (!preview_) {
        anchor(anchorTime_, clock_->now());
        scheduleEnd();
    } else if (preview_->failure && state_.playbackStatus() == Status::playing) {
        raiseFailure();
    }
}

std::shared_ptr<MusicAPIClient> ApplicationMusicPlayer::catalog()
{
    if (!catalog_) {
        // A stuck lookup holds an entry no longer than a stuck preview download would.
        catalog_ = std::make_shared<MusicAPIClient>(
            MusicAPIClient::defaultBaseURL(),
            MusicAPIClient::Limits{.timeout = std::chrono::milliseconds(PreviewDownload::timeLimitMs)});
    }
    return catalog_;
}

} // namespace qf
