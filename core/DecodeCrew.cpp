#include "core/DecodeCrew.h"

#include "core/RecordArena.h"

#include <algorithm>
#include <exception>
#include <sched.h>
#include <system_error>
#include <thread>
#include <vector>

namespace qf {

std::size_t DecodeCrew::defaultThreads()
{
    // Not hardware_concurrency: a process confined to a few processors would crowd them.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int count = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
    const std::size_t cores = count > 0 ? static_cast<std::size_t>(count) : std::thread::hardware_concurrency();
    return std::clamp<std::size_t>(cores, 1, maxThreads);
}

DecodeCrew::DecodeCrew(std::size_t threads) : threads_(std::max<std::size_t>(1, threads)) {}

void DecodeCrew::stop()
{
    stopped_ = true;
}

bool DecodeCrew::isStopped() const
{
    return stopped_;
}

void DecodeCrew::run(std::size_t ranges, bool inArenas, const std::function<void(std::size_t)>& work) const
{
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::vector<std::exception_ptr> errors(ranges);
    // Takes ranges until none is left or the crew stops; a failed range does not end the others, so
    // the error thrown is always the first range's.
    const auto takeRanges = [&] {
        const RecordArena::Scope arena(inArenas);
        for (std::size_t range = next++; range < ranges && !isStopped(); range = next++) {
            try {
                work(range);
            } catch (...) {
                errors[range] = std::current_exception();
            }
            ++done;
        }
    };
    {
        std::vector<std::jthread> helpers;
        while (helpers.size() + 1 < std::min(threads_, ranges)) {
            try {
                helpers.emplace_back(takeRanges);
            } catch (const std::system_error&) {
                break; // without a thread to spare, the ranges are done by those there are
            }
        }
        takeRanges();
    }
    if (done < ranges) {
        throw Stopped();
    }
    for (const std::exception_ptr& error : errors) {
        if (error) {
            std::rethrow_exception(error);
        }
    }
}

} // namespace qf
