/*
 * Declares the adapter that gives views the UiStore interface over one AppStore held by reference,
 * so the store must outlive it; store() hands code that needs more the concrete store itself.
 */
#pragma once

#include "app/ui/frame/UiStore.h"

namespace qf {

class AppStore;

// The views' window onto the one application store.
class AppUiStore final : public UiStore {
    Q_OBJECT

public:
    explicit AppUiStore(AppStore& store, QObject* parent = nullptr);

    const AppState& state() const override;
    void send(Action action) override;
    void stageLikely(std::vector<Track> selection, std::int64_t row, bool shuffle) override;
    void shuffleLibrary() override;
    void goToAlbum(Track track) override;
    void goToArtist(Track track) override;

    AppStore& store() { return store_; }

private:
    // Not owned; bound at construction and never reseated.
    AppStore& store_;
};

} // namespace qf
