#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

namespace qf::fixture {

// The requests the server has answered, oldest first, so that a test can see how many requests a
// client made and what each asked for. Only the newest `capacity` are kept.
class RequestLog {
public:
    static constexpr std::size_t capacity = 100000;

    // target: the path and query as sent.
    void record(const std::string& method, const std::string& target);
    void clear();
    // {"requests": [{"method": "GET", "target": "/v1/..."}, ...]}
    std::string json() const;

private:
    struct Entry {
        std::string method;
        std::string target;
    };

    mutable std::mutex mutex;
    std::deque<Entry> entries;
};

} // namespace qf::fixture
