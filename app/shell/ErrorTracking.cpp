/*
 * configured() decides whether reporting is on. It gives nothing during a test run, which is known
 * by environment variables or an argument containing "xctest", and nothing without a usable token.
 * Otherwise it returns a Client with the cache report folder, the endpoint (or defaultHost) and
 * the token. start() passes the folder and build version to CrashHandler::install.
 * sendPendingReports() uploads the folder's reports or, with no endpoint, prunes them on a
 * detached thread. Each check also has an overload that takes its inputs, so it can be run without
 * the real environment or build values.
 */
#include "app/shell/ErrorTracking.h"

#include "app/shell/BuildConfig.h"
#include "app/shell/CrashHandler.h"
#include "app/shell/PendingReports.h"

#include <QStandardPaths>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace qf {
namespace {

// Gives an empty view for input that is all whitespace; "  abc \n" gives "abc".
std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view space = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Read before the application object exists, so straight from the kernel.
std::vector<std::string> processArguments()
{
    // The file holds the arguments, each ended by a NUL: "a\0b\0" gives {"a", "b"}; text after the
    // last NUL still counts as an argument, and an unreadable file gives none.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < all.size()) {
        const auto end = all.find('\0', start);
        arguments.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? all.size() : end + 1;
    }
    return arguments;
}

std::filesystem::path reportFolder()
{
    return std::filesystem::path(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).toStdString()) /
           "com.tolvane.quillfern" / "crash-reports";
}

} // namespace

bool ErrorTracking::isTestRun()
{
    return isTestRun([](const char* name) { return std::getenv(name) != nullptr; }, processArguments());
}

bool ErrorTracking::isTestRun(const std::function<bool(const char*)>& hasVariable,
                              const std::vector<std::string>& arguments)
{
    // A variable that is merely set marks a test run, whatever its value.
    for (const char* name :
         {"XCTestConfigurationFilePath", "XCTestBundlePath", "XCTestSessionIdentifier", "QUILLFERN_TEST_RUN"}) {
        if (hasVariable(name)) {
            return true;
        }
    }
    for (const auto& argument : arguments) {
        // A substring match, so any path that contains it counts, not only the program's name.
        if (argument.find("xctest") != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> ErrorTracking::projectToken()
{
    return projectToken(buildConfig::errorReportingToken);
}

std::optional<std::string> ErrorTracking::projectToken(std::string_view entry)
{
    const auto token = trimmed(entry);
    // A placeholder, or text that begins with "$(", counts as no token, so reporting stays off.
    if (token.empty() || token == "REPLACE_ME" || token.starts_with("$(")) {
        return std::nullopt;
    }
    return std::string(token);
}

std::string ErrorTracking::host()
{
    return host(buildConfig::errorReportingEndpoint);
}

std::string ErrorTracking::host(std::string_view entry)
{
    const auto endpoint = trimmed(entry);
    // The fallback is defaultHost, which is empty, so without an endpoint reports stay local.
    if (endpoint.empty() || endpoint.starts_with("$(")) {
        return std::string(defaultHost);
    }
    return std::string(endpoint);
}

std::optional<ErrorTracking::Client> ErrorTracking::configured()
{
    if (isTestRun()) {
        return std::nullopt;
    }
    std::optional<std::string> token = projectToken();
    if (!token) {
        return std::nullopt;
    }
    // Only the token is required: a build with a token but no endpoint still yields a Client,
    // whose reports are then pruned and not sent.
    return Client{reportFolder(), host(), std::move(*token)};
}

void ErrorTracking::start()
{
    if (const std::optional<Client> client = configured()) {
        start(*client);
    }
}

void ErrorTracking::start(const Client& client)
{
    // install()'s result is not looked at: if the folder cannot be made, the run goes on without a
    // crash handler.
    CrashHandler::install(client.folder, buildConfig::version);
}

void ErrorTracking::sendPendingReports()
{
    if (const std::optional<Client> client = configured()) {
        sendPendingReports(*client);
    }
}

void ErrorTracking::sendPendingReports(const Client& client)
{
    // The upload must not hold up the launch: it runs on the event loop, which may stop before it
    // finishes; the reports left then go with the next launch.
    if (client.endpoint.empty()) {
        // The lambda copies the folder, so the detached thread does not depend on client outliving
        // this call.
        std::thread([folder = client.folder] { PendingReports::prune(folder, PendingReports::keptLocally); }).detach();
    } else {
        PendingReports::send(client.folder, client.endpoint, client.token);
    }
}

} // namespace qf
