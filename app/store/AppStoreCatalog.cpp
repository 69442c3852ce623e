// Catalog search with its suggestions, and the album or artist of a track looked up in the catalog.
#include "app/store/AppStore.h"

#include "app/store/AppStoreParts.h"

#include <QPointer>

#include <chrono>
#include <exception>
#include <optional>
#include <string>

namespace qf {

using namespace std::chrono_literals;
using storeParts::describe;

// Debounces the catalog search. Each call cancels the task of the call before it, so only a query
// that stays unchanged for 50 ms reaches the service. Example: "ab" and then "abc" 20 ms later;
// the "ab" task is cancelled while it sleeps, and only "abc" is searched.
void AppStore::searchCatalog(std::string query)
{
    if (searchTask_) {
        searchTask_->cancel();
    }
    searchTask_ = launch([query = std::move(query)](QPointer<AppStore> self, TaskHandle handle) -> QCoro::Task<> {
        co_await self->sleep_(handle, 50ms);
        if (handle.isCancelled() || !self) {
            co_return;
        }
        // Suggestions run as a separate task that searchTask_ does not hold, so a later query does
        // not cancel them and their request does not delay the search.
        self->launch(
            [query](QPointer<AppStore> store, TaskHandle) -> QCoro::Task<> { co_await store->suggest(query); });
        std::shared_ptr<AppStoreService> service = self->service_;
        AppStoreService::CatalogResults results;
        std::optional<std::string> failure;
        try {
            results = co_await service->searchCatalog(query);
        } catch (const std::exception& error) {
            results = {};
            failure = describe(error);
        }
        // Checked again after the request: a newer query may have cancelled this task while it
        // waited, and the results of a superseded query are dropped.
        if (handle.isCancelled() || !self) {
            co_return;
        }
        self->send(Action::CatalogResults{query, std::move(results.songs), std::move(results.collections),
                                          std::move(failure)});
    });
}

// Sends suggestions only when the request succeeds. Any exception ends the task without an action.
QCoro::Task<> AppStore::suggest(std::string query)
{
    // The QPointer becomes null if the store is destroyed during the await. It is checked before
    // the send.
    QPointer<AppStore> self(this);
    std::shared_ptr<AppStoreService> service = service_;
    std::optional<AppStoreService::Suggestions> suggestions;
    try {
        suggestions = co_await service->searchSuggestions(query);
    } catch (const std::exception&) {
        co_return;
    }
    if (self) {
        self->send(Action::CatalogSuggestions{query, std::move(suggestions->terms), std::move(suggestions->songs),
                                              std::move(suggestions->collections)});
    }
}

void AppStore::goToAlbum(Track track)
{
    goToCollection(std::move(track), true);
}

void AppStore::goToArtist(Track track)
{
    goToCollection(std::move(track), false);
}

// With album true this looks up the track's album, and with false its artist. It ends either by
// navigating to the collection it found or by showing a notice.
void AppStore::goToCollection(Track track, bool album)
{
    launch([track = std::move(track), album](QPointer<AppStore> self, TaskHandle) -> QCoro::Task<> {
        std::shared_ptr<AppStoreService> service = self->service_;
        std::optional<Collection> collection;
        try {
            // Each branch awaits on its own: GCC 12 destroys a co_await's result twice when the
            // await sits inside a conditional operator.
            if (album) {
                std::optional<Collection> found = co_await service->album(track);
                collection = std::move(found);
            } else {
                std::optional<Collection> found = co_await service->artist(track);
                collection = std::move(found);
            }
        } catch (const std::exception&) {
            // A lookup that throws is handled like one that found nothing. Both end in the notice;
            // for a track titled "Blue" with album false it reads "The artist of Blue could not be
            // found."
            collection.reset();
        }
        if (!self) {
            co_return;
        }
        if (collection) {
            self->send(Action::Navigate{Route::Collection{std::move(*collection)}});
        } else {
            self->send(Action::ShowNotice{std::string(album ? "The album of " : "The artist of ") +
                                          std::string(track.title()) + " could not be found."});
        }
    });
}

} // namespace qf
