// Home: the recently played and the recommendations, each kept for resolution later.
#include "app/data/MusicService.h"

#include "app/data/MusicServiceCaches.h"
#include "app/data/MusicServiceParts.h"

#include "platform/musickit/MusicPersonalRecommendationsRequest.h"
#include "platform/musickit/MusicRecentlyPlayedRequest.h"

#include <algorithm>
#include <exception>

namespace qf {

using namespace serviceParts;

// Turns one recently played or recommended item into a collection under a catalog ref (library
// false), and caches the album, playlist or station under that same ref so queueSource and tracks
// can find it later without a request. A station is built by hand with the label "Station". Any
// other kind of item gives nullopt and is left out of the lists.
std::optional<Collection> MusicService::homeEntry(const MusicItem& item)
{
    if (const auto* album = std::get_if<Album>(&item)) {
        Collection entry = collection(*album, false);
        caches_->store(&Caches::albums, entry.ref(), *album);
        return entry;
    }
    if (const auto* playlist = std::get_if<Playlist>(&item)) {
        Collection entry = collection(*playlist, false);
        caches_->store(&Caches::playlists, entry.ref(), *playlist);
        return entry;
    }
    if (const auto* station = std::get_if<Station>(&item)) {
        Collection entry(refOf(station->id, false), ItemKind::station, text(station->name), "Station",
                         artwork(station->artwork), false);
        caches_->store(&Caches::stations, entry.ref(), *station);
        return entry;
    }
    return std::nullopt;
}

QCoro::Task<HomeUpdate> MusicService::loadHome()
{
    auto body = [this]() -> QCoro::Task<HomeUpdate> {
        MusicAPIClient& api = client();
        const MusicRecentlyPlayedRequest recentRequest;
        const MusicPersonalRecommendationsRequest recommendationsRequest;
        // Both start at once.
        QCoro::Task<std::vector<MusicItem>> recentTask = recentRequest.response(api);
        QCoro::Task<std::vector<MusicPersonalRecommendationsRequest::Recommendation>> recommendationsTask =
            recommendationsRequest.response(api);
        // settle turns a failure into an error value instead of throwing, so one failed request
        // still leaves the other's items to show.
        Outcome<std::vector<MusicItem>> recent = co_await settle(std::move(recentTask));
        Outcome<std::vector<MusicPersonalRecommendationsRequest::Recommendation>> groups =
            co_await settle(std::move(recommendationsTask));
        // The load fails only when both requests fail, and then with the recently played error. A
        // single failure leaves that list unset (nullopt) rather than empty, so the two cases stay
        // apart.
        if (recent.error && groups.error) {
            std::rethrow_exception(recent.error);
        }

        HomeUpdate home;
        if (recent.value) {
            home.recentlyPlayed.emplace();
            // At most the first 20 recent items are looked at. Items homeEntry rejects are
            // skipped, so the list can end up shorter than 20.
            for (std::size_t index = 0; index < std::min<std::size_t>(recent.value->size(), 20); ++index) {
                if (std::optional<Collection> entry = homeEntry((*recent.value)[index])) {
                    home.recentlyPlayed->push_back(std::move(*entry));
                }
            }
        }
        if (groups.value) {
            std::vector<Collection>& recommendations = home.recommendations.emplace();
            // Up to 3 groups of up to 10 items each are flattened in order. For example, 3 full
            // groups give 30 entries, and the cut below keeps the first 20, so the third group
            // drops out entirely.
            for (std::size_t group = 0; group < std::min<std::size_t>(groups.value->size(), 3); ++group) {
                const std::vector<MusicItem>& items = (*groups.value)[group].items;
                for (std::size_t index = 0; index < std::min<std::size_t>(items.size(), 10); ++index) {
                    if (std::optional<Collection> entry = homeEntry(items[index])) {
                        recommendations.push_back(std::move(*entry));
                    }
                }
            }
            if (recommendations.size() > 20) {
                recommendations.erase(recommendations.begin() + 20, recommendations.end());
            }
        }
        co_return home;
    };
    // The whole body, cache writes included, runs on the worker thread, and the result or
    // exception comes back on the caller's thread.
    HomeUpdate update = co_await onWorker(body);
    co_return update;
}

} // namespace qf
