/*
 * Finds the crash reports a run left in a folder, parses their line-based text and uploads each as
 * compact JSON with a token. send takes the oldest-first listing from list, reads each file
 * through readSmallFile, checks it with parse, posts it through a BoundedReply and deletes it when
 * accepted or unreadable. prune uses the same listing to delete the older files. File reads are
 * capped at largestReport bytes and answers at largestAnswer bytes.
 */
#include "app/shell/PendingReports.h"

#include "platform/network/BoundedReply.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

namespace qf {
namespace {

// Only the status of the endpoint's answer counts; its body is not kept past this.
constexpr qint64 largestAnswer = 64 * 1024;

// Accepts only text that is wholly a decimal int64, with an optional leading minus: "12a", " 12",
// empty text and out-of-range values give none.
std::optional<std::int64_t> number(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// The size is checked before opening, so a file over largestReport (4096 bytes), or one whose size
// cannot be read, is never read.
std::optional<std::string> readSmallFile(const std::filesystem::path& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > PendingReports::largestReport) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

// Each line is "key value" and must end in a newline, so text whose last line lacks one is
// rejected. Unknown keys are skipped, a repeated key's later value wins, and signal, time and
// version must all appear. Example: "signal 11 SEGV\ntime 42\nversion 1.0\n" gives signal 11, name
// "SEGV", time 42, version "1.0".
std::optional<PendingReports::Report> PendingReports::parse(std::string_view text)
{
    Report report;
    bool hasSignal = false;
    bool hasTime = false;
    bool hasVersion = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const auto line = text.substr(0, end);
        text.remove_prefix(end + 1);
        const auto space = line.find(' ');
        if (space == std::string_view::npos) {
            return std::nullopt;
        }
        const auto key = line.substr(0, space);
        const auto value = line.substr(space + 1);
        if (key == "signal") {
            // The signal value is a number, one space, then the name: "11" alone is rejected,
            // while "11 " gives an empty name.
            const auto nameStart = value.find(' ');
            const auto signal = number(value.substr(0, nameStart));
            if (!signal || nameStart == std::string_view::npos) {
                return std::nullopt;
            }
            report.signal = static_cast<int>(*signal);
            report.signalName = std::string(value.substr(nameStart + 1));
            hasSignal = true;
        } else if (key == "time") {
            const auto time = number(value);
            if (!time) {
                return std::nullopt;
            }
            report.time = *time;
            hasTime = true;
        } else if (key == "version") {
            report.version = std::string(value);
            hasVersion = true;
        }
    }
    if (!hasSignal || !hasTime || !hasVersion) {
        return std::nullopt;
    }
    return report;
}

// Only regular files named "crash-*.report" count; a folder that cannot be opened yields an empty
// list.
std::vector<std::filesystem::path> PendingReports::list(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> reports;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const auto name = entry.path().filename().string();
        if (entry.is_regular_file(error) && name.starts_with("crash-") && name.ends_with(".report")) {
            reports.push_back(entry.path());
        }
    }
    // Oldest first by write time; a file whose time cannot be read gets the minimum time and sorts
    // first.
    std::sort(reports.begin(), reports.end(), [](const auto& a, const auto& b) {
        std::error_code ignored;
        return std::filesystem::last_write_time(a, ignored) < std::filesystem::last_write_time(b, ignored);
    });
    return reports;
}

std::string PendingReports::json(const Report& report, std::string_view token)
{
    QJsonObject object;
    object.insert(QStringLiteral("token"), QString::fromUtf8(token.data(), static_cast<qsizetype>(token.size())));
    object.insert(QStringLiteral("signal"), report.signal);
    object.insert(QStringLiteral("signalName"), QString::fromStdString(report.signalName));
    object.insert(QStringLiteral("time"), static_cast<qint64>(report.time));
    object.insert(QStringLiteral("version"), QString::fromStdString(report.version));
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

QCoro::Task<int> PendingReports::send(std::filesystem::path folder, std::string endpoint, std::string token,
                                      std::chrono::milliseconds timeLimit)
{
    const auto reports = list(folder);
    const QUrl url(QString::fromStdString(endpoint), QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    // Nothing is read or deleted unless there is a report and the endpoint is an absolute http or
    // https URL with a host.
    if (reports.empty() || !url.isValid() || !web || url.host().isEmpty()) {
        co_return 0;
    }
    QNetworkAccessManager network;
    int accepted = 0;
    std::error_code error;
    for (const auto& path : reports) {
        const auto text = readSmallFile(path);
        // A file too large, unopenable or not a whole report is deleted so it does not come back
        // on every launch.
        const auto report = text ? parse(*text) : std::nullopt;
        if (!report) {
            std::filesystem::remove(path, error);
            continue;
        }
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        // Redirects are not followed: a 3xx answer counts neither as accepted nor as no answer, so
        // the file is kept and the next report is sent.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // This aborts a transfer after 10 seconds without progress, while timeLimit bounds the
        // whole answer however steadily it arrives.
        request.setTransferTimeout(10000);
        const BoundedReply answer(network.post(request, QByteArray::fromStdString(json(*report, token))), largestAnswer,
                                  timeLimit);
        QNetworkReply* reply = answer.reply();
        // Named before the await, as every temporary with a destructor: GCC 12 destroys those twice.
        auto awaitedReply = qCoro(reply);
        co_await awaitedReply.waitForFinished();
        // The status is 0 when no HTTP answer arrived, as when the connection failed.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 0 || answer.isTimedOut()) {
            // No answer at all, or one that never ends: the rest would fare no better.
            break;
        }
        // Any 2xx status accepts the report; other statuses keep the file for a later launch and
        // sending goes on.
        if (status >= 200 && status < 300) {
            std::filesystem::remove(path, error);
            ++accepted;
        }
    }
    co_return accepted;
}

void PendingReports::prune(const std::filesystem::path& folder, std::size_t keep)
{
    const auto reports = list(folder);
    std::error_code error;
    // Writing the bound as i + keep < size avoids the unsigned wrap of size - keep. With 23
    // reports and keep 20, indices 0 to 2, the oldest three, are removed; with keep at or above
    // the count nothing is.
    for (std::size_t i = 0; i + keep < reports.size(); ++i) {
        std::filesystem::remove(reports[i], error);
    }
}

} // namespace qf
