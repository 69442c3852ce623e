#pragma once

namespace qf {

class AppStore;

// What the now-playing page's MilkDrop button needs of the controller: one toggle, so the page and
// its tests can hold a stand-in. MilkdropController::shared() is the real one.
class MilkdropToggle {
public:
    virtual ~MilkdropToggle() = default;
    // Stops a running MilkDrop at once, otherwise starts it on the main thread; every outcome the
    // user should know of becomes a notice in the store.
    virtual void toggle(AppStore& store) = 0;
};

} // namespace qf
