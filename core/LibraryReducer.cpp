/*
 * Applies the library, Home, navigation, search, playlist and love actions to state_, each
 * operator() returning the effects to carry out next, such as loading a collection, searching the
 * catalog or saving a snapshot. A restore comes in two steps, Restored then LibraryRestored, and
 * restoringSongs lets a library loaded from the service in between win over the late second step.
 * A new playlist is shown at once under a pending ref, then replaced by PlaylistCreated or dropped
 * by PlaylistWriteFinished. Love marks change optimistically, and lovePending keeps lookups from
 * overriding a write still running.
 */
#include "core/LibraryReducer.h"

#include "core/QueryText.h"
#include "core/QueueRules.h"
#include "core/Reducer.h"
#include "core/SearchIndex.h"
#include "core/SongSorter.h"

#include <algorithm>
#include <unordered_set>

namespace qf {

namespace {

// Caps for library search results: at most 50 songs, and at most 24 collections counting albums,
// artists and playlists together.
constexpr std::size_t librarySongLimit = 50;
constexpr std::size_t libraryCollectionLimit = 24;

} // namespace

std::vector<Effect> LibraryReducer::operator()(Action::Restored&& action)
{
    Snapshot& snapshot = action.snapshot;
    // Counts as loaded even when the restored library is empty if a song restore is still under
    // way, since its long lists arrive later in LibraryRestored.
    state_.libraryLoaded = !snapshot.library.isEmpty() || action.restoringSongs;
    state_.restoringSongs = action.restoringSongs;
    state_.library = std::move(snapshot.library);
    // No saved created playlists become an empty list.
    state_.createdPlaylists = std::move(snapshot.createdPlaylists).value_or(std::vector<Collection>{});
    state_.home = std::move(snapshot.home);

    // The queue comes back paused, as plain context entries; the engines learn of it on play.
    PlaybackState& playback = state_.playback;
    playback.current = snapshot.nowPlaying;
    playback.context = snapshot.context;
    playback.upNext.clear();
    playback.upNext.reserve(snapshot.upNext.size());
    for (const Track& track : snapshot.upNext) {
        // Each saved up-next track becomes a fresh queue entry drawn with random_.
        playback.upNext.push_back(QueueRules::freshEntry(track, false, random_));
    }
    playback.position = Position{snapshot.elapsed, now_, 0};
    // Paused only when a current track was saved; with none the queue restores as stopped.
    playback.status = playback.current ? PlaybackStatus::paused : PlaybackStatus::stopped;
    playback.shuffle = snapshot.shuffle;
    playback.repeatMode = snapshot.repeatMode;
    return {};
}

std::vector<Effect> LibraryReducer::operator()(Action::LibraryRestored&& action)
{
    // A library loaded from the service in the meantime is newer.
    if (!state_.restoringSongs) {
        return {};
    }
    state_.restoringSongs.reset();
    // No long lists means the saved read failed: the library is flagged unreadable with a notice,
    // and empty songs, albums and artists go in beside the restored playlists.
    if (!action.longLists) {
        state_.savedLibraryUnreadable = true;
        state_.notice = std::string(savedLibraryUnreadableNotice);
    }
    Library& library = state_.library.edit();
    library.setLongLists(std::move(action.longLists).value_or(Library{}));
    // Recomputed now that the long lists are in; since isEmpty ignores artists, a library of
    // artists alone counts as not loaded.
    state_.libraryLoaded = !library.isEmpty();
    // An open query is matched again, so it can find the songs that just arrived.
    if (!state_.search.query.empty()) {
        refreshLibrarySearch();
    }
    return {};
}

std::vector<Effect> LibraryReducer::operator()(const Action::Navigate& action)
{
    // Going to the route already shown does nothing, so the back stack gets no duplicate entry.
    if (action.route == state_.route) {
        return {};
    }
    state_.backStack.push_back(std::move(state_.route));
    state_.route = action.route;
    if (const auto* page = std::get_if<Route::Collection>(&action.route.value)) {
        // Only an uncached collection page loads; a cached one shows its tracks without a request.
        if (!state_.collectionTracks->contains(page->collection.ref())) {
            // A page whose load failed tries again when it opens again.
            state_.collectionFailures.erase(page->collection.ref());
            return {Effect::LoadCollection{page->collection}};
        }
    }
    return {};
}

std::vector<Effect> LibraryReducer::operator()(const Action::Back&)
{
    // Back with an empty stack does nothing and returns no effect.
    if (state_.backStack.empty()) {
        return {};
    }
    state_.route = std::move(state_.backStack.back());
    state_.backStack.pop_back();
    // Going back to a page whose load failed tries it again, as opening it does.
    if (std::optional<Effect> reload = reloadFailedCollectionInView(state_)) {
        return {std::move(*reload)};
    }
    return {};
}

std::optional<Effect> LibraryReducer::reloadFailedCollectionInView(AppState& state)
{
    if (const auto* page = std::get_if<Route::Collection>(&state.route.value)) {
        // erase returns how many were removed: a page with a recorded failure has it cleared and
        // gets one LoadCollection; a page without one loads nothing.
        if (state.collectionFailures.erase(page->collection.ref()) > 0) {
            return Effect::LoadCollection{page->collection};
        }
    }
    return std::nullopt;
}

std::vector<Effect> LibraryReducer::operator()(const Action::SortSongs& action)
{
    // Remembered so that LibraryLoaded sorts newly loaded songs the same way.
    state_.songSort = action.sort;
    Library& library = state_.library.edit();
    library.songs = SongSorter::sorted(std::move(library.songs), action.sort);
    return {};
}

std::vector<Effect> LibraryReducer::operator()(Action::LibraryLoaded&& action)
{
    Library& loaded = action.library;
    // Refs of the service's playlists; a created playlist found among them leaves
    // createdPlaylists, so it is not listed twice.
    std::unordered_set<ItemRef> loadedRefs;
    for (const Collection& playlist : loaded.playlists) {
        loadedRefs.insert(playlist.ref());
    }
    std::erase_if(state_.createdPlaylists,
                  [&](const Collection& playlist) { return loadedRefs.contains(playlist.ref()); });

    Library library{SongSorter::sorted(std::move(loaded.songs), state_.songSort), std::move(loaded.albums),
                    std::move(loaded.artists), std::move(loaded.playlists)};
    // The playlists end up ordered as the service's, then the created ones not yet returned, then
    // the pending ones from the previous library.
    library.playlists.insert(library.playlists.end(), state_.createdPlaylists.begin(), state_.createdPlaylists.end());
    // Playlists still waiting for the service's answer stay visible across loads.
    std::copy_if(state_.library->playlists.begin(), state_.library->playlists.end(),
                 std::back_inserter(library.playlists),
                 [](const Collection& playlist) { return Reducer::isPending(playlist.ref()); });
    state_.library = std::move(library);
    state_.libraryLoaded = true;
    state_.libraryLoad = LoadStatus{};
    // A service load ends any restore in progress, so a later LibraryRestored is ignored.
    state_.restoringSongs.reset();
    // A fresh library replaces the one that could not be read, so the unreadable flag clears.
    state_.savedLibraryUnreadable = false;
    if (!state_.search.query.empty()) {
        refreshLibrarySearch();
    }
    return {Effect::SaveSnapshot{}};
}

std::vector<Effect> LibraryReducer::operator()(const Action::HomeLoaded& action)
{
    // Replaces the whole Home and resets its load status to the default.
    state_.home = action.home;
    state_.homeLoad = LoadStatus{};
    return {Effect::SaveSnapshot{}};
}

std::vector<Effect> LibraryReducer::operator()(Action::CollectionLoaded&& action)
{
    // A failure is kept apart from an empty collection, so its page can say so and try again.
    if (action.failure) {
        state_.collectionFailures.insert_or_assign(action.ref, *action.failure);
        return {};
    }
    // Success clears an earlier failure, and even an empty track list is cached, so the page shows
    // an empty collection instead of loading again.
    state_.collectionFailures.erase(action.ref);
    state_.collectionTracks.edit().insert_or_assign(action.ref, std::move(action.tracks));
    return {};
}

std::vector<Effect> LibraryReducer::operator()(const Action::SearchChanged& action)
{
    SearchState& search = state_.search;
    // Library matches are refreshed for every change, the empty query included, after clearing the
    // previous query's catalog failure.
    search.query = action.text;
    search.catalogFailure.reset();
    refreshLibrarySearch();
    // The trimmed text decides: a query of only spaces counts as empty, clearing the catalog lists
    // and suggestions and requesting nothing.
    const std::string_view trimmed = QueryText::trimmed(action.text);
    if (!trimmed.empty()) {
        // The previous query's catalog lists stay until the new answers arrive.
        search.catalogPending = true;
        return {Effect::SearchCatalog{std::string(trimmed)}};
    }
    search.catalogSongs.clear();
    search.catalogCollections.clear();
    search.suggestions.clear();
    search.catalogPending = false;
    return {};
}

bool LibraryReducer::isCurrentQuery(const std::string& query) const
{
    // Answers carry the trimmed query they were made for; any other query is stale, so after
    // typing "ab" then "abc" the answers for "ab" are dropped.
    return query == QueryText::trimmed(state_.search.query);
}

std::vector<Effect> LibraryReducer::operator()(const Action::CatalogResults& action)
{
    if (!isCurrentQuery(action.query)) {
        return {};
    }
    SearchState& search = state_.search;
    search.catalogSongs = action.songs;
    search.catalogCollections = action.collections;
    search.catalogPending = false;
    // A failed search matched nothing only in appearance: it is shown as a failure.
    search.catalogFailure = action.failure;
    return {};
}

std::vector<Effect> LibraryReducer::operator()(const Action::CatalogSuggestions& action)
{
    if (!isCurrentQuery(action.query)) {
        return {};
    }
    SearchState& search = state_.search;
    search.suggestions.clear();
    // A suggestion equal to the query apart from case, such as "Beatles" for "beatles", is left
    // out.
    std::copy_if(action.terms.begin(), action.terms.end(), std::back_inserter(search.suggestions),
                 [&](const std::string& term) { return !QueryText::equalIgnoringCase(term, action.query); });
    // Suggested songs stand in for the catalog results until those arrive.
    if (search.catalogPending) {
        search.catalogSongs = action.songs;
        search.catalogCollections = action.collections;
        search.catalogPending = false;
    }
    return {};
}

std::vector<Effect> LibraryReducer::operator()(const Action::CreatePlaylist& action)
{
    // The provisional playlist gets a pending ref built from its name and is listed and cached
    // with its tracks at once, before the service answers.
    const ItemRef ref = Reducer::pendingPlaylistRef(action.name);
    state_.library.edit().playlists.emplace_back(ref, ItemKind::playlist, action.name, "Playlist", std::nullopt, false);
    state_.collectionTracks.edit().insert_or_assign(ref, action.tracks);
    return {Effect::CreatePlaylist{action.name, action.tracks}};
}

std::vector<Effect> LibraryReducer::operator()(const Action::AddToPlaylist& action)
{
    // Only an already cached track list is extended; an uncached playlist gets no cache entry
    // here.
    if (state_.collectionTracks->contains(action.playlist.ref())) {
        auto& cached = state_.collectionTracks.edit().at(action.playlist.ref());
        cached.insert(cached.end(), action.tracks.begin(), action.tracks.end());
    }
    return {Effect::AddToPlaylist{action.playlist, action.tracks}};
}

void LibraryReducer::dropPlaylist(const ItemRef& ref)
{
    // Only a pending playlist leaves the list; a real one stays listed and loses just its cached
    // tracks.
    if (Reducer::isPending(ref)) {
        std::erase_if(state_.library.edit().playlists,
                      [&](const Collection& playlist) { return playlist.ref() == ref; });
    }
    if (state_.collectionTracks->contains(ref)) {
        state_.collectionTracks.edit().erase(ref);
    }
}

std::vector<Effect> LibraryReducer::operator()(const Action::PlaylistWriteFinished& action)
{
    if (action.error) {
        // Undo what was shown optimistically; the next opening of the page loads afresh.
        dropPlaylist(action.ref);
        state_.notice = *action.error;
        return {};
    }
    // A creation that ended without naming its playlist: the reload shows the real one, and the
    // provisional entry would otherwise be carried over by every later load.
    if (Reducer::isPending(action.ref)) {
        dropPlaylist(action.ref);
    }
    // Every successful write reloads the library.
    return {Effect::LoadLibrary{}};
}

std::vector<Effect> LibraryReducer::operator()(const Action::PlaylistCreated& action)
{
    const Collection& playlist = action.playlist;
    auto& playlists = state_.library.edit().playlists;
    auto provisional = std::find_if(playlists.begin(), playlists.end(),
                                    [&](const Collection& entry) { return entry.ref() == action.pending; });
    // If the provisional entry is gone, the real playlist is appended instead.
    if (provisional != playlists.end()) {
        *provisional = playlist;
    } else {
        playlists.push_back(playlist);
    }

    // The provisional tracks move to the real ref; without any, the real ref has none either.
    if (state_.collectionTracks->contains(action.pending)) {
        auto& cache = state_.collectionTracks.edit();
        auto tracks = std::move(cache.at(action.pending));
        cache.erase(action.pending);
        cache.insert_or_assign(playlist.ref(), std::move(tracks));
    } else if (state_.collectionTracks->contains(playlist.ref())) {
        state_.collectionTracks.edit().erase(playlist.ref());
    }
    // Kept until a LibraryLoaded lists it, so loads that do not yet include the new playlist still
    // show it.
    state_.createdPlaylists.push_back(playlist);

    const auto* page = std::get_if<Route::Collection>(&state_.route.value);
    // A page open on the provisional playlist now shows the real one; the route is replaced in
    // place and the back stack is left as it was.
    if (page && page->collection.ref() == action.pending) {
        state_.route = Route::Collection{playlist};
    }
    return {Effect::SaveSnapshot{}};
}

std::vector<Effect> LibraryReducer::operator()(const Action::SetLoved& action)
{
    const ItemRef& ref = action.track.ref();
    // Each write adds a pending mark for the ref, and the loved set changes at once.
    state_.lovePending.insert(ref);
    if (action.loved) {
        state_.loved.insert(ref);
    } else {
        state_.loved.erase(ref);
    }
    return {Effect::Rate{action.track, action.loved}};
}

std::vector<Effect> LibraryReducer::operator()(const Action::LoveFinished& action)
{
    // Only this write's mark goes; an overlapping write for the same ref keeps it pending.
    if (auto mark = state_.lovePending.find(action.ref); mark != state_.lovePending.end()) {
        state_.lovePending.erase(mark);
    }
    // For example, loving a track that then fails still finds it loved, so the love is undone with
    // a notice; if the user has unloved it meanwhile, nothing is undone and no notice shows.
    const bool stillAsAttempted = state_.loved.contains(action.ref) == action.attempted;
    if (action.error && stillAsAttempted) {
        if (action.attempted) {
            state_.loved.erase(action.ref);
        } else {
            state_.loved.insert(action.ref);
        }
        state_.notice = *action.error;
    }
    return {};
}

std::vector<Effect> LibraryReducer::operator()(const Action::LovedLoaded& action)
{
    // While a write runs, the user's latest choice wins over the lookup.
    if (state_.lovePending.contains(action.ref)) {
        return {};
    }
    if (action.loved) {
        state_.loved.insert(action.ref);
    } else {
        state_.loved.erase(action.ref);
    }
    return {};
}

std::vector<Effect> LibraryReducer::operator()(const Action::ShowNotice& action)
{
    state_.notice = action.text;
    return {};
}

std::vector<Effect> LibraryReducer::operator()(const Action::DismissNotice&)
{
    // Clears whatever notice is shown, whichever action set it.
    state_.notice.reset();
    return {};
}

void LibraryReducer::refreshLibrarySearch()
{
    SearchState& search = state_.search;
    const Library& library = *state_.library;
    // Songs are matched directly; the collections are first gathered as albums, then artists, then
    // playlists, and matched together.
    search.library = SearchIndex::match(search.query, library.songs, librarySongLimit);
    std::vector<Collection> collections;
    collections.reserve(library.albums.size() + library.artists.size() + library.playlists.size());
    collections.insert(collections.end(), library.albums.begin(), library.albums.end());
    collections.insert(collections.end(), library.artists.begin(), library.artists.end());
    collections.insert(collections.end(), library.playlists.begin(), library.playlists.end());
    search.libraryCollections = SearchIndex::matchCollections(search.query, collections, libraryCollectionLimit);
}

} // namespace qf
