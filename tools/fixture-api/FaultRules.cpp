/*
 * Holds fault rules whose regular expressions are compiled once in add; apply runs every rule over
 * a request target to sum delays and choose a reply that replaces the real one.
 */
#include "tools/fixture-api/FaultRules.h"

#include "tools/fixture-api/ApiShapes.h"

namespace qf::fixture {

void FaultRules::add(const Rule& rule)
{
    rules.emplace_back(std::regex(rule.pattern), rule);
}

FaultRules::Outcome FaultRules::apply(const std::string& target) const
{
    Outcome outcome;
    // Rules are checked in the order added: delays still add up after a reply is chosen, while
    // later reply rules are skipped.
    for (const auto& [pattern, rule] : rules) {
        if (!std::regex_search(target, pattern)) {
            continue;
        }
        if (rule.kind == Kind::delay) {
            outcome.delay += rule.delay;
            continue;
        }
        if (outcome.response) {
            continue;
        }
        switch (rule.kind) {
        case Kind::fail:
            outcome.response = ApiShapes::error(500, "Internal Server Error", "Injected failure.");
            break;
        case Kind::status:
            outcome.response = ApiShapes::error(rule.status, "Injected Status", "Injected status.");
            break;
        case Kind::malformed:
            // The body stops inside an object, so a JSON parser fails on it even though the status
            // reads 200.
            outcome.response = ApiResponse{200, "application/json", R"({"data": [{"id": "broken", "attr)", {}};
            break;
        case Kind::redirect:
            outcome.response = ApiResponse{302, "text/plain", "", {{"Location", rule.location}}};
            break;
        case Kind::delay:
            break;
        }
    }
    return outcome;
}

} // namespace qf::fixture
