#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace qf {

// Points-of-interest timing for profiling. Does nothing unless the environment variable
// QUILLFERN_TRACE_FILE names a file; then every interval and event is appended to it as Chrome
// trace-event JSON (open it in Perfetto or chrome://tracing). Safe from any thread.
class Signposter {
public:
    static constexpr auto environmentVariable = "QUILLFERN_TRACE_FILE";
    static constexpr auto subsystem = "com.tolvane.quillfern";

    using IntervalId = std::uint64_t;

    // The one process-wide signposter, reading the environment on first use.
    static Signposter& shared();

    // A signposter writing to the given file; an empty path disables it.
    explicit Signposter(const std::string& path);
    ~Signposter();
    Signposter(const Signposter&) = delete;
    Signposter& operator=(const Signposter&) = delete;

    bool isEnabled() const { return file_ != nullptr; }

    IntervalId beginInterval(std::string_view name);
    void endInterval(std::string_view name, IntervalId id);
    void emitEvent(std::string_view name);

private:
    void write(std::string_view name, char phase, IntervalId id);

    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    IntervalId nextId_ = 1;
    bool first_ = true;
};

} // namespace qf
