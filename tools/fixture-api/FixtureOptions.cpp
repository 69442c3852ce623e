/*
 * Turns command-line arguments into FixtureOptions, checking each value as it is read and throwing
 * FixtureOptions::Error with a message that names the option. Each fault option becomes a
 * FaultRules::Rule whose pattern is compiled here, so a bad expression fails at start-up as an
 * option error.
 */
#include "tools/fixture-api/FixtureOptions.h"

#include "tools/fixture-api/account/DemoAccount.h"

#include <charconv>
#include <regex>

namespace qf::fixture {

namespace {

// Number is deduced from low and high, so int bounds parse an int and the explicit std::size_t and
// std::uint64_t calls widen it. The whole text must be digits within low..high inclusive, since
// from_chars stops at a leading space or '+' and the end check rejects trailing text: "--port
// 70000" throws "--port needs a whole number from 0 to 65535, not '70000'."
template <typename Number>
Number parseNumber(const std::string& option, const std::string& text, Number low, Number high)
{
    Number value{};
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        throw FixtureOptions::Error(option + " needs a whole number from " + std::to_string(low) + " to " +
                                    std::to_string(high) + ", not '" + text + "'.");
    }
    return value;
}

// "PATTERN=VALUE"; the value is after the last '=' (the first "=http" for a redirect, whose URL
// may hold '=' itself).
std::pair<std::string, std::string> splitRule(const std::string& option, const std::string& text, bool isUrl)
{
    auto split = isUrl ? text.find("=http") : text.rfind('=');
    if (split == std::string::npos && isUrl) {
        split = text.find('=');
    }
    if (split == std::string::npos || split == 0 || split + 1 == text.size()) {
        throw FixtureOptions::Error(option + " needs PATH_REGEX=VALUE, not '" + text + "'.");
    }
    return {text.substr(0, split), text.substr(split + 1)};
}

// --fail and --malformed take the whole value as the pattern; status codes run from 100 to 599 and
// delays up to 600000 ms. Any option not named here is read as a redirect, so only the five fault
// options may be passed in.
FaultRules::Rule fault(const std::string& option, const std::string& value)
{
    FaultRules::Rule rule;
    if (option == "--fail") {
        rule.kind = FaultRules::Kind::fail;
        rule.pattern = value;
    } else if (option == "--malformed") {
        rule.kind = FaultRules::Kind::malformed;
        rule.pattern = value;
    } else if (option == "--status") {
        const auto [pattern, code] = splitRule(option, value, false);
        rule.kind = FaultRules::Kind::status;
        rule.pattern = pattern;
        rule.status = parseNumber(option, code, 100, 599);
    } else if (option == "--delay-ms") {
        const auto [pattern, milliseconds] = splitRule(option, value, false);
        rule.kind = FaultRules::Kind::delay;
        rule.pattern = pattern;
        rule.delay = std::chrono::milliseconds(parseNumber(option, milliseconds, 0, 600'000));
    } else {
        const auto [pattern, location] = splitRule(option, value, true);
        rule.kind = FaultRules::Kind::redirect;
        rule.pattern = pattern;
        rule.location = location;
    }
    try {
        // The expression is built only to test it; FaultRules::add compiles it again.
        std::regex check(rule.pattern);
    } catch (const std::regex_error& failure) {
        throw FixtureOptions::Error(option + ": '" + rule.pattern + "' is not a regular expression (" + failure.what() +
                                    ").");
    }
    return rule;
}

} // namespace

const char* FixtureOptions::usage()
{
    return "Usage: quillfern-fixture-api [options]\n"
           "Serves a demo Apple Music account on the loopback interface.\n"
           "  --port N                 port to listen on (default 39213; 0 = any free port)\n"
           "  --host H                 127.0.0.1 (default), ::1 or localhost\n"
           "  --seed N                 seed of the demo account (default 1)\n"
           "  --songs N                library songs, 0 to 200000 (default 600)\n"
           "  --developer-token T      expected developer token (default demo-developer-token)\n"
           "  --user-token T           expected music user token (default demo-user-token)\n"
           "  --local-folder DIR       write the matching local audio files into DIR and exit\n"
           "  --latency-ms MS          delay every answer by MS, 0 to 60000 (default 0)\n"
           "  --listing-lag N          list a new library playlist only after N further listings\n"
           "                           of the library's playlists, 0 to 1000 (default 0)\n"
           "  --fail PATH_REGEX        answer 500 to matching requests\n"
           "  --status PATH_REGEX=CODE answer CODE to matching requests\n"
           "  --malformed PATH_REGEX   answer a body that is not JSON\n"
           "  --delay-ms PATH_REGEX=MS delay matching requests\n"
           "  --redirect PATH_REGEX=URL redirect matching requests to URL\n"
           "Fault patterns are searched in the request's path and query. The port is printed as\n"
           "'LISTENING <port>' once the server accepts connections.\n";
}

FixtureOptions FixtureOptions::parse(const std::vector<std::string>& arguments)
{
    FixtureOptions options;
    // "--help" and "-h" take no value and do not stop parsing; every other argument consumes the
    // next one as its value. A repeated option keeps its last value, while fault rules pile up in
    // the order given.
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const auto& option = arguments[index];
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        if (index + 1 >= arguments.size()) {
            // An option left without a value: "--port" alone gives "--port needs a value.", a lone
            // word gives "Unknown argument"; a word followed by another argument reaches the final
            // branch instead.
            throw Error(option.starts_with("--") ? option + " needs a value." : "Unknown argument '" + option + "'.");
        }
        const auto& value = arguments[++index];
        if (option == "--port") {
            options.port = parseNumber(option, value, 0, 65535);
        } else if (option == "--host") {
            if (value != "127.0.0.1" && value != "::1" && value != "localhost") {
                throw Error("--host must be a loopback address (127.0.0.1, ::1 or localhost), not '" + value + "'.");
            }
            options.host = value == "localhost" ? "127.0.0.1" : value;
        } else if (option == "--seed") {
            options.seed = parseNumber<std::uint64_t>(option, value, 0, UINT64_MAX);
        } else if (option == "--songs") {
            options.songs = parseNumber<std::size_t>(option, value, 0, DemoAccount::maxLibrarySongs);
        } else if (option == "--developer-token") {
            options.developerToken = value;
        } else if (option == "--user-token") {
            options.userToken = value;
        } else if (option == "--latency-ms") {
            options.latency = std::chrono::milliseconds(parseNumber(option, value, 0, 60'000));
        } else if (option == "--listing-lag") {
            options.playlistListingLag = parseNumber<std::size_t>(option, value, 0, 1000);
        } else if (option == "--local-folder") {
            options.localFolder = value;
        } else if (option == "--fail" || option == "--status" || option == "--malformed" || option == "--delay-ms" ||
                   option == "--redirect") {
            options.faults.push_back(fault(option, value));
        } else {
            throw Error("Unknown option '" + option + "'.");
        }
    }
    // Checked after the loop, so a token given explicitly as an empty string is rejected too.
    if (options.developerToken.empty() || options.userToken.empty()) {
        throw Error("The tokens must not be empty.");
    }
    return options;
}

} // namespace qf::fixture
