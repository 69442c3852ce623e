#pragma once

#include "core/Action.h"
#include "core/AppState.h"
#include "core/Effect.h"
#include "core/RandomEngine.h"

#include <optional>
#include <string_view>
#include <vector>

namespace qf {

// The reducer's cases of restoring, navigation, library and Home results, search, playlists, loves
// and notices.
class LibraryReducer {
public:
    // Told when the restored snapshot's songs, albums or artists do not read.
    static constexpr std::string_view savedLibraryUnreadableNotice =
        "The saved library could not be read; its file is kept as it is until your library loads.";

    LibraryReducer(AppState& state, double now, RandomEngine& random) : state_(state), now_(now), random_(random) {}

    std::vector<Effect> operator()(Action::Restored&& action);
    std::vector<Effect> operator()(Action::LibraryRestored&& action);
    std::vector<Effect> operator()(const Action::Navigate& action);
    std::vector<Effect> operator()(const Action::SortSongs& action);
    std::vector<Effect> operator()(Action::LibraryLoaded&& action);
    std::vector<Effect> operator()(const Action::HomeLoaded& action);
    std::vector<Effect> operator()(Action::CollectionLoaded&& action);
    std::vector<Effect> operator()(const Action::SearchChanged& action);
    std::vector<Effect> operator()(const Action::CatalogResults& action);
    std::vector<Effect> operator()(const Action::CatalogSuggestions& action);
    std::vector<Effect> operator()(const Action::CreatePlaylist& action);
    std::vector<Effect> operator()(const Action::AddToPlaylist& action);
    std::vector<Effect> operator()(const Action::PlaylistWriteFinished& action);
    std::vector<Effect> operator()(const Action::PlaylistCreated& action);
    std::vector<Effect> operator()(const Action::SetLoved& action);
    std::vector<Effect> operator()(const Action::LoveFinished& action);
    std::vector<Effect> operator()(const Action::LovedLoaded& action);
    std::vector<Effect> operator()(const Action::ShowNotice& action);
    std::vector<Effect> operator()(const Action::Back& action);
    std::vector<Effect> operator()(const Action::DismissNotice& action);

    // On the page of a collection whose load failed: forgets the failure and loads it again.
    static std::optional<Effect> reloadFailedCollectionInView(AppState& state);

private:
    void refreshLibrarySearch();
    // Whether an answer for this (trimmed) query still belongs to the search field's text.
    bool isCurrentQuery(const std::string& query) const;
    void dropPlaylist(const ItemRef& ref);

    AppState& state_;
    double now_;
    RandomEngine& random_;
};

} // namespace qf
