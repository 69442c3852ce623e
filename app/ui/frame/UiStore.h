#pragma once

#include "core/Action.h"
#include "core/AppState.h"
#include "core/Track.h"

#include <QObject>

#include <cstdint>
#include <vector>

namespace qf {

// What a view may do with the store: read the state, send actions and call the few operations
// the store runs for views. Widget tests use a recording store in its place.
class UiStore : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual const AppState& state() const = 0;
    virtual void send(Action action) = 0;
    virtual void stageLikely(std::vector<Track> selection, std::int64_t row, bool shuffle) = 0;
    virtual void shuffleLibrary() = 0;
    virtual void goToAlbum(Track track) = 0;
    virtual void goToArtist(Track track) = 0;

signals:
    // Once per action, whether or not anything changed.
    void changed();
};

} // namespace qf
