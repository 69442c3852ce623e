/*
 * Checks AppState value semantics: single-field changes make states unequal, copies share the
 * library holder until one is edited, raw case names match exactly, and routes, effects and engine
 * commands compare and hash over their whole payload. equalStates builds two states with equal
 * content inserted in opposite orders, plus a signed zero, so the hash tests can show that equal
 * values hash equal while one-field changes do not.
 */
#include "core/AppState.h"
#include "core/Effect.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

Collection playlist(const char* title)
{
    // Every playlist gets the same library reference "p1", so two of them differ only by title.
    return Collection(ItemRef::library("p1"), ItemKind::playlist, title, "Playlist");
}

TEST(AppStateTest, FreshStatesAreEqualAndEveryFieldCounts)
{
    EXPECT_EQ(AppState(), AppState());

    AppState pending;
    pending.lovePending.insert(ItemRef::catalog("1"));
    EXPECT_NE(pending, AppState());

    AppState generation;
    generation.playback.generation = 1;
    EXPECT_NE(generation, AppState());

    AppState emptyList;
    // Even an empty track list under a new key makes the state unequal.
    emptyList.collectionTracks.edit()[ItemRef::catalog("a")] = {};
    EXPECT_NE(emptyList, AppState());
}

TEST(AppStateTest, CopiesShareTheLibraryUntilOneIsEdited)
{
    AppState original;
    original.library.edit().songs.push_back(Track(ItemRef::catalog("s"), "Song", "Artist", "Album", 100));
    AppState copy = original;
    EXPECT_EQ(&*copy.library, &*original.library);

    // The original still has its one song afterwards, so edit() gives the copy its own library
    // before changing it.
    copy.library.edit().songs.clear();
    EXPECT_EQ(original.library->songs.size(), 1u);
    EXPECT_NE(copy, original);

    // Equal content in separate holders still compares equal.
    copy.library = *original.library;
    // Assigning a library value makes a new holder, yet equality still compares content, not
    // addresses.
    EXPECT_NE(&*copy.library, &*original.library);
    EXPECT_EQ(copy, original);
}

TEST(AppStateTest, RawValuesAreExactCaseNames)
{
    EXPECT_EQ(fromRawValue<LibraryTab>("songs"), LibraryTab::songs);
    // Matching is exact: a different letter case or a trailing space gives nullopt.
    EXPECT_EQ(fromRawValue<LibraryTab>("Songs"), std::nullopt);
    EXPECT_EQ(fromRawValue<LibraryTab>("songs "), std::nullopt);
    EXPECT_EQ(fromRawValue<SongSort>("dateAdded"), SongSort::dateAdded);
    EXPECT_EQ(fromRawValue<AuthStatus>("notDetermined"), AuthStatus::notDetermined);
    EXPECT_EQ(rawValue(AuthStatus::restricted), "restricted");
}

TEST(AppStateTest, RoutesCompareTheirWholePayload)
{
    EXPECT_EQ(Route(Route::Home{}), Route(Route::Home{}));
    EXPECT_NE(Route(Route::Library{LibraryTab::songs}), Route(Route::Library{LibraryTab::albums}));
    EXPECT_NE(Route(Route::Collection{playlist("A")}), Route(Route::Collection{playlist("B")}));
    // Equal collection routes must hash equal for Route to work as a hash key.
    EXPECT_EQ(std::hash<Route>{}(Route::Collection{playlist("A")}),
              std::hash<Route>{}(Route::Collection{playlist("A")}));
}

TEST(AppStateTest, EffectsCompareCommandsAndGenerations)
{
    // The same command with generation 4 and generation 5 gives unequal effects.
    EXPECT_NE(Effect(Effect::Engine{EngineCommand::Next{}, 4}), Effect(Effect::Engine{EngineCommand::Next{}, 5}));
    EXPECT_NE(EngineCommand(EngineCommand::Previous{true}), EngineCommand(EngineCommand::Previous{false}));
    EXPECT_EQ(Effect(Effect::Engine{EngineCommand::Next{}, 4}), Effect(Effect::Engine{EngineCommand::Next{}, 4}));
}

template <class T> std::size_t hashOf(const T& value)
{
    return std::hash<T>{}(value);
}

Track song(const char* id)
{
    return Track(ItemRef::catalog(id), std::string("Song ") + id, "Artist", "Album", 180);
}

// Two states built apart, their sets and maps filled in other orders, and a zero of either sign.
std::pair<AppState, AppState> equalStates()
{
    std::pair<AppState, AppState> states;
    for (AppState* state : {&states.first, &states.second}) {
        Library library;
        library.songs = {song("1"), song("2")};
        state->library = std::move(library);
        state->route = Route::Collection{playlist("A")};
        state->backStack = {Route::Home{}, Route::Search{}};
        state->search.query = "moon";
        state->search.catalogSongs = {song("3")};
        state->home.recommendations = {playlist("B")};
        state->playback.current = song("1");
        state->playback.generation = 3;
        state->notice = "Hello";
    }
    // loved gets the same two refs in opposite orders; lovePending holds a twice, as a multiset.
    const ItemRef a = ItemRef::catalog("a");
    const ItemRef b = ItemRef::catalog("b");
    states.first.loved = {a, b};
    states.second.loved = {b, a};
    states.first.lovePending = {a, a, b};
    states.second.lovePending = {b, a, a};
    states.first.collectionTracks.edit() = {{a, {song("1")}}, {b, {}}};
    states.second.collectionTracks.edit() = {{b, {}}, {a, {song("1")}}};
    // 0.0 and -0.0 compare equal as doubles, so the two states must hash equal too.
    states.first.playback.position.anchor = 0.0;
    states.second.playback.position.anchor = -0.0;
    return states;
}

TEST(AppStateTest, EqualValuesHashEqual)
{
    const auto [first, second] = equalStates();
    ASSERT_EQ(first, second);
    EXPECT_EQ(hashOf(first), hashOf(second));
    EXPECT_EQ(hashOf(first.search), hashOf(second.search));
    EXPECT_EQ(hashOf(AppState()), hashOf(AppState()));

    AppState pending = first;
    // erase(find) removes only one of the two a marks, so the hash must count duplicates.
    pending.lovePending.erase(pending.lovePending.find(ItemRef::catalog("a")));
    EXPECT_NE(hashOf(pending), hashOf(first)) << "a mark fewer in lovePending";
    AppState tracks = first;
    // Only the value under key b changes; the key set stays the same.
    tracks.collectionTracks.edit().at(ItemRef::catalog("b")) = {song("2")};
    EXPECT_NE(hashOf(tracks), hashOf(first)) << "a collection's tracks, not only its key";
    AppState generation = first;
    ++generation.playback.generation;
    EXPECT_NE(hashOf(generation), hashOf(first));
    SearchState pendingSearch = first.search;
    pendingSearch.catalogPending = true;
    EXPECT_NE(hashOf(pendingSearch), hashOf(first.search));

    // One of each command, so each alternative's hash is checked on a copy and inside an Engine
    // effect.
    const std::vector<EngineCommand> commands = {
        EngineCommand::Load{song("1"), {song("2")}, true},
        EngineCommand::LoadCollection{playlist("A"), true},
        EngineCommand::Resume{},
        EngineCommand::Pause{},
        EngineCommand::Next{},
        EngineCommand::Previous{true},
        EngineCommand::Seek{42.5},
        EngineCommand::SetRepeat{RepeatMode::one},
        EngineCommand::SyncUpNext{{song("2")}},
    };
    for (const EngineCommand& command : commands) {
        const EngineCommand copy = command;
        EXPECT_EQ(hashOf(copy), hashOf(command)) << command.value.index();
        EXPECT_EQ(hashOf(Effect(Effect::Engine{copy, 4})), hashOf(Effect(Effect::Engine{command, 4})));
    }
    // A seek to either signed zero must hash equal, matching double equality.
    EXPECT_EQ(hashOf(EngineCommand(EngineCommand::Seek{0.0})), hashOf(EngineCommand(EngineCommand::Seek{-0.0})));
    EXPECT_NE(hashOf(EngineCommand(EngineCommand::Previous{true})),
              hashOf(EngineCommand(EngineCommand::Previous{false})));
    EXPECT_NE(hashOf(Effect(Effect::Engine{EngineCommand::Next{}, 4})),
              hashOf(Effect(Effect::Engine{EngineCommand::Next{}, 5})));

    const std::vector<Effect> effects = {
        Effect::RequestAuthorization{},
        Effect::LoadLibrary{},
        Effect::LoadHome{},
        Effect::LoadCollection{playlist("A")},
        Effect::SearchCatalog{"moon"},
        Effect::CreatePlaylist{"Mix", {song("1")}},
        Effect::AddToPlaylist{playlist("A"), {song("2")}},
        Effect::Rate{song("1"), true},
        Effect::SaveSnapshot{},
    };
    for (const Effect& effect : effects) {
        const Effect copy = effect;
        EXPECT_EQ(hashOf(copy), hashOf(effect)) << effect.value.index();
    }
}

} // namespace
} // namespace qf
