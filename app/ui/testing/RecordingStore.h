#pragma once

#include "app/ui/frame/UiStore.h"

#include <cstdint>
#include <vector>

namespace qf {

// A store for widget tests: holds a state the test sets, and logs what the views ask of it.
class RecordingStore final : public UiStore {
public:
    struct Staging {
        std::vector<Track> selection;
        std::int64_t row = 0;
        bool shuffle = false;
    };

    AppState current;
    std::vector<Action> sent;
    std::vector<Staging> stagings;
    int shuffleLibraryCalls = 0;
    std::vector<Track> albumLookups;
    std::vector<Track> artistLookups;

    const AppState& state() const override { return current; }
    void send(Action action) override { sent.push_back(std::move(action)); }
    void stageLikely(std::vector<Track> selection, std::int64_t row, bool shuffle) override
    {
        stagings.push_back({std::move(selection), row, shuffle});
    }
    void shuffleLibrary() override { ++shuffleLibraryCalls; }
    void goToAlbum(Track track) override { albumLookups.push_back(std::move(track)); }
    void goToArtist(Track track) override { artistLookups.push_back(std::move(track)); }

    // Replaces the state and tells the views, as the real store does after an action.
    void setState(AppState state)
    {
        current = std::move(state);
        emit changed();
    }
};

} // namespace qf
