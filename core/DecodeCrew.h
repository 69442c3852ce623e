#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <stdexcept>

namespace qf {

// The threads that decode the long lists of one document, or write a long list held in memory: the
// ranges of a list are shared out between them as each thread becomes free, and a stopped crew
// begins no further range, so that a decode under way can be given up from any thread.
class DecodeCrew {
public:
    // What run throws once the crew is stopped.
    class Stopped : public std::runtime_error {
    public:
        Stopped() : std::runtime_error("The decoding was stopped.") {}
    };

    // More threads than this gain little on one document.
    static constexpr std::size_t maxThreads = 8;
    // The processors this process may run on, at most maxThreads.
    static std::size_t defaultThreads();

    // At most `threads` threads, at least one.
    explicit DecodeCrew(std::size_t threads = defaultThreads());
    DecodeCrew(const DecodeCrew&) = delete;
    DecodeCrew& operator=(const DecodeCrew&) = delete;

    void stop();
    bool isStopped() const;

    // Runs work(range) once for each range below `ranges` on the calling thread and as many helper
    // threads as the crew has beside it, each taking the next range left; each thread lays out its
    // records in an arena of its own when `inArenas`. Rethrows the error of the first failing range, or throws Stopped
    // when the crew was stopped before every range was done.
    void run(std::size_t ranges, bool inArenas, const std::function<void(std::size_t)>& work) const;

private:
    const std::size_t threads_;
    std::atomic<bool> stopped_{false};
};

} // namespace qf
