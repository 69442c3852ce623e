#pragma once

#include "tools/fixture-api/ApiExchange.h"

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace qf::fixture {

// Injected faults, each for the requests whose target (path and query as sent) a regular
// expression finds: a delay, a redirect, a 500, another status, or a body that is not JSON.
class FaultRules {
public:
    enum class Kind { fail, status, malformed, delay, redirect };
    struct Rule {
        Kind kind = Kind::fail;
        std::string pattern;
        int status = 500;
        std::chrono::milliseconds delay{0};
        std::string location;
    };
    struct Outcome {
        std::chrono::milliseconds delay{0};
        // Present when a fault replaces the reply.
        std::optional<ApiResponse> response;
    };

    // Throws std::regex_error for a pattern that is not a regular expression.
    void add(const Rule& rule);
    bool empty() const { return rules.empty(); }

    // Delays add up; the first matching rule that replaces the reply wins.
    Outcome apply(const std::string& target) const;

private:
    std::vector<std::pair<std::regex, Rule>> rules;
};

} // namespace qf::fixture
