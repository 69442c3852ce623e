/*
 * Serializes a ResultValue tree to compact JSON and writes it as one prefixed line. append
 * dispatches on the variant's held type and recurses into arrays and objects, which come out in
 * the std::map's key order. A double that is not finite anywhere in the tree makes append fail,
 * text then returns nothing, and print writes nothing.
 */
#include "app/diagnostics/ResultLine.h"

#include <charconv>
#include <cmath>

namespace qf {
namespace {

void appendString(std::string& out, const std::string& text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        switch (character) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0xf];
            } else {
                // Bytes from 0x80 up are copied unchanged, so UTF-8 text passes through as its own
                // bytes.
                out += character;
            }
        }
    }
    out += '"';
}

bool appendDouble(std::string& out, double number)
{
    // JSON has no NaN or infinity; false here drops the whole line.
    if (!std::isfinite(number)) {
        return false;
    }
    char buffer[32];
    // to_chars with no format gives the shortest text that reads back as the same double, well
    // within 32 bytes.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    const std::string_view written(buffer, static_cast<std::size_t>(end - buffer));
    out += written;
    // A whole number still reads back as a double.
    if (written.find_first_of(".e") == std::string_view::npos) {
        // e.g. 3 is written "3" and becomes "3.0"; "1e+20" already holds an 'e' and stays as it
        // is.
        out += ".0";
    }
    return true;
}

bool append(std::string& out, const ResultValue& value)
{
    return std::visit(
        [&out](const auto& held) {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, bool>) {
                out += held ? "true" : "false";
            } else if constexpr (std::is_same_v<Held, std::int64_t>) {
                out += std::to_string(held);
            } else if constexpr (std::is_same_v<Held, double>) {
                // Returning here skips the final return true, carrying a failure up to the caller.
                return appendDouble(out, held);
            } else if constexpr (std::is_same_v<Held, std::string>) {
                appendString(out, held);
            } else if constexpr (std::is_same_v<Held, ResultValue::Array>) {
                out += '[';
                for (std::size_t index = 0; index < held.size(); ++index) {
                    if (index > 0) {
                        out += ',';
                    }
                    // The first failing element stops the array at once; the partly written line
                    // is discarded by text.
                    if (!append(out, held[index])) {
                        return false;
                    }
                }
                out += ']';
            } else {
                out += '{';
                bool first = true;
                // std::map iterates in key order, which gives the sorted keys.
                for (const auto& [key, member] : held) {
                    if (!first) {
                        out += ',';
                    }
                    first = false;
                    appendString(out, key);
                    out += ':';
                    if (!append(out, member)) {
                        return false;
                    }
                }
                out += '}';
            }
            return true;
        },
        value.value);
}

} // namespace

std::optional<std::string> ResultLine::text(std::string_view prefix, const ResultValue::Object& result)
{
    std::string line(prefix);
    // Wrapping the object in a ResultValue lets the same visitor write the top level.
    if (!append(line, ResultValue(result))) {
        return std::nullopt;
    }
    line += '\n';
    return line;
}

void ResultLine::print(std::string_view prefix, const ResultValue::Object& result, std::FILE* out)
{
    if (const std::optional<std::string> line = text(prefix, result)) {
        // The whole line goes out in one fwrite, not one per part.
        std::fwrite(line->data(), 1, line->size(), out);
        std::fflush(out);
    }
}

} // namespace qf
