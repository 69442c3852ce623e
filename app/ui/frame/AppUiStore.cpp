/*
 * Forwards every UiStore call to the wrapped AppStore and relays its changed signal, so views
 * depend only on the UiStore interface while the one AppStore keeps the state and does the work.
 */
#include "app/ui/frame/AppUiStore.h"

#include "app/store/AppStore.h"

namespace qf {

AppUiStore::AppUiStore(AppStore& store, QObject* parent) : UiStore(parent), store_(store)
{
    // Relaying the store's own signal means every change reaches the views, whichever caller sent
    // the action.
    connect(&store_, &AppStore::changed, this, &UiStore::changed);
}

const AppState& AppUiStore::state() const
{
    return store_.state();
}

void AppUiStore::send(Action action)
{
    store_.send(std::move(action));
}

void AppUiStore::stageLikely(std::vector<Track> selection, std::int64_t row, bool shuffle)
{
    store_.stageLikely(std::move(selection), row, shuffle);
}

void AppUiStore::shuffleLibrary()
{
    store_.shuffleLibrary();
}

void AppUiStore::goToAlbum(Track track)
{
    store_.goToAlbum(std::move(track));
}

void AppUiStore::goToArtist(Track track)
{
    store_.goToArtist(std::move(track));
}

} // namespace qf
