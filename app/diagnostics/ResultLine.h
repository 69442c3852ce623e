#pragma once

#include "app/diagnostics/ResultValue.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace qf {

// The one line a measurement run prints: a prefix ("BENCH ", "SELFTEST "), the result as compact
// JSON with its keys sorted bytewise at every level, and a line feed.
struct ResultLine {
    // Nothing when the result cannot be written as JSON (a number that is not finite).
    static std::optional<std::string> text(std::string_view prefix, const ResultValue::Object& result);
    // Writes the line with one write and flushes at once, so whatever started the process reads it
    // whole; writes nothing when there is no line.
    static void print(std::string_view prefix, const ResultValue::Object& result, std::FILE* out = stdout);
};

} // namespace qf
