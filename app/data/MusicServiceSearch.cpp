// The catalog search and its suggestions.
#include "app/data/MusicService.h"

#include "app/data/MusicServiceCaches.h"
#include "app/data/MusicServiceParts.h"

#include "platform/musickit/MusicCatalogSearchRequest.h"
#include "platform/musickit/MusicCatalogSearchSuggestionsRequest.h"

#include <algorithm>

namespace qf {

using namespace serviceParts;

// Runs the whole search in a body handed to onWorker and returns its result unchanged. The lambda
// captures term by value, so the body holds its own copy of the string.
QCoro::Task<MusicService::CatalogResults> MusicService::searchCatalog(std::string term)
{
    auto body = [this, term]() -> QCoro::Task<CatalogResults> {
        // The second argument, 10, goes to the request as given. Artists and playlists get a
        // further cap of five below.
        const MusicCatalogSearchRequest request{QString::fromStdString(term), 10};
        const MusicCatalogSearchRequest::Response response = co_await request.response(client());
        CatalogResults results;
        for (const Song& song : response.songs) {
            results.songs.push_back(track(song, false));
            // Each converted item goes into the caches under the ref of the item just appended, so
            // back() has to be read right after push_back.
            caches_->store(&Caches::songs, results.songs.back().ref(), song);
        }
        // collections keeps one order: albums, then artists, then playlists. Songs go in their own
        // list.
        for (const Album& album : response.albums) {
            results.collections.push_back(collection(album, false));
            caches_->store(&Caches::albums, results.collections.back().ref(), album);
        }
        // Only the first five artists are kept. For example, eight artists in the response give
        // five collections, and artists 6 to 8 are neither returned nor cached. Playlists below
        // follow the same rule.
        for (std::size_t index = 0; index < std::min<std::size_t>(response.artists.size(), 5); ++index) {
            results.collections.push_back(collection(response.artists[index], false));
            caches_->store(&Caches::artists, results.collections.back().ref(), response.artists[index]);
        }
        for (std::size_t index = 0; index < std::min<std::size_t>(response.playlists.size(), 5); ++index) {
            results.collections.push_back(collection(response.playlists[index], false));
            caches_->store(&Caches::playlists, results.collections.back().ref(), response.playlists[index]);
        }
        co_return results;
    };
    CatalogResults results = co_await onWorker(body);
    co_return results;
}

// Works like searchCatalog, but the response mixes kinds of items in topResults and also carries
// suggested search terms.
QCoro::Task<MusicService::Suggestions> MusicService::searchSuggestions(std::string term)
{
    auto body = [this, term]() -> QCoro::Task<Suggestions> {
        const MusicCatalogSearchSuggestionsRequest request{QString::fromStdString(term), 5};
        const MusicCatalogSearchSuggestionsRequest::Response response = co_await request.response(client());
        Suggestions results;
        // Each item is routed by which alternative it holds to songs or collections, and to the
        // matching cache. An alternative other than these four is skipped without a trace.
        for (const MusicItem& item : response.topResults) {
            if (const auto* song = std::get_if<Song>(&item)) {
                results.songs.push_back(track(*song, false));
                caches_->store(&Caches::songs, results.songs.back().ref(), *song);
            } else if (const auto* album = std::get_if<Album>(&item)) {
                results.collections.push_back(collection(*album, false));
                caches_->store(&Caches::albums, results.collections.back().ref(), *album);
            } else if (const auto* artist = std::get_if<Artist>(&item)) {
                results.collections.push_back(collection(*artist, false));
                caches_->store(&Caches::artists, results.collections.back().ref(), *artist);
            } else if (const auto* playlist = std::get_if<Playlist>(&item)) {
                results.collections.push_back(collection(*playlist, false));
                caches_->store(&Caches::playlists, results.collections.back().ref(), *playlist);
            }
        }
        // Suggested terms keep the response's order.
        for (const MusicCatalogSearchSuggestionsRequest::Suggestion& suggestion : response.suggestions) {
            results.terms.push_back(text(suggestion.searchTerm));
        }
        co_return results;
    };
    Suggestions suggestions = co_await onWorker(body);
    co_return suggestions;
}

} // namespace qf
