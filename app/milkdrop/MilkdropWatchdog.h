#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace qf {

// Watches the MilkDrop child's frames from a thread of its own: a preset whose shader never ends
// blocks the OpenGL call that draws it, which nothing can interrupt, and the window would stay
// black and deaf to its keys. When a frame has been drawing for longer than the limit, `stalled`
// runs on the watchdog's thread, once; the child ends itself there.
class MilkdropWatchdog {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::seconds stallLimit{5};

    explicit MilkdropWatchdog(std::function<void()> stalled, Clock::duration limit = stallLimit);
    ~MilkdropWatchdog();
    MilkdropWatchdog(const MilkdropWatchdog&) = delete;
    MilkdropWatchdog& operator=(const MilkdropWatchdog&) = delete;

    // Called on the drawing thread around each frame, its buffer swap included.
    void frameStarted();
    void frameEnded();

private:
    void watch();

    std::function<void()> stalled_;
    Clock::duration limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Counts every start and end, so a wait knows whether the frame it timed is still the one.
    std::uint64_t marks_ = 0;
    std::optional<Clock::time_point> startedAt_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace qf
