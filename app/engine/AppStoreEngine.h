#pragma once

#include "app/engine/LocalEngine.h"
#include "app/engine/PlaybackEngine.h"
#include "core/ItemRef.h"
#include "core/Track.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace qf {

// The engine router as the store sees it: one engine that plays, plus what staging and the
// equalizer need of it.
class AppStoreEngine : public PlaybackEngine {
public:
    // True once any engine has loaded something since launch.
    virtual bool hasActiveEngine() const = 0;
    virtual std::shared_ptr<LocalEngine> localEngine() = 0;
    // Resolves and prepares these tracks in the music player without starting it; never fails.
    virtual QCoro::Task<> stage(Track current, std::vector<Track> upNext) = 0;
    // The current track of the queue staged in the music player; none when nothing is staged.
    virtual std::optional<ItemRef> stagedFirst() const = 0;
};

} // namespace qf
