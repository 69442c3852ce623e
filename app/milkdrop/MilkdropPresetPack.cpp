/*
 * Fetches the preset pack over HTTP and unpacks its preset entries flat into a folder, with bounds
 * on size, time and entry count. download sends a GET through a BoundedReply, waits for it, and
 * turns an oversize body, a refused status, a timeout or a network error into a short reason. It
 * then hands the bytes to unpack on the global thread pool through unpackInBackground, so the
 * archive is read and written off the calling thread. unpack filters each entry through
 * unpackedName, which relies on isPresetName, and writes each surviving entry with AtomicFile.
 * Every result is an optional string: empty on success, otherwise the reason.
 */
#include "app/milkdrop/MilkdropPresetPack.h"

#include "core/AtomicFile.h"
#include "platform/network/BoundedReply.h"
#include "platform/network/PlainOrigin.h"

#include <QFuture>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QSettings>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <system_error>

namespace qf {
namespace {

// Qt aborts the transfer after 30 s without bytes; the overall timeLimit given to BoundedReply is
// a separate bound.
constexpr int inactivityLimitMs = 30000;

// Whole mebibytes, rounded down: 128 * 1024 * 1024 bytes gives "128 MB", and 1.5 MiB gives "1 MB".
std::string megabytes(std::int64_t bytes)
{
    return std::to_string(bytes / (1024 * 1024)) + " MB";
}

QFuture<std::optional<std::string>> unpackInBackground(SkinArchive::Bytes pack, std::filesystem::path folder)
{
    // The promise is shared so that the pool task keeps it alive after this function returns; the
    // pack is moved into the task rather than copied.
    auto promise = std::make_shared<QPromise<std::optional<std::string>>>();
    promise->start();
    QFuture<std::optional<std::string>> future = promise->future();
    QThreadPool::globalInstance()->start([promise, pack = std::move(pack), folder = std::move(folder)]() mutable {
        promise->addResult(MilkdropPresetPack::unpack(std::move(pack), folder));
        promise->finish();
    });
    return future;
}

} // namespace

std::optional<QUrl> MilkdropPresetPack::packURL()
{
    // Lookup order is the environment variable, then the setting, then the default host; an empty
    // value at either step falls through to the next.
    QString base = qEnvironmentVariable("QUILLFERN_MILKDROP_PRESETS_BASE_URL");
    if (base.isEmpty()) {
        base = QSettings().value(QStringLiteral("MilkdropPresetsBaseURL")).toString();
    }
    if (base.isEmpty()) {
        base = QStringLiteral("https://github.com");
    }
    QUrl url(base, QUrl::StrictMode);
    if (!isPlainOrigin(url)) {
        return std::nullopt;
    }
    // setPath replaces whatever path the base had, so only its origin is kept.
    url.setPath(QString::fromLatin1(packPath));
    return url;
}

bool MilkdropPresetPack::isPresetName(const std::string& name)
{
    constexpr std::string_view extension = ".milk";
    // Case-insensitive suffix test: "A.MILK" matches, while "milk" fails the size check, which
    // also keeps the end()-5 iterator from passing begin().
    return name.size() >= extension.size() &&
           std::equal(
               extension.begin(), extension.end(), name.end() - static_cast<std::ptrdiff_t>(extension.size()),
               [](char wanted, char found) { return wanted == std::tolower(static_cast<unsigned char>(found)); });
}

bool MilkdropPresetPack::hasPresets(const std::filesystem::path& folder)
{
    std::error_code error;
    // The error_code overloads keep this from throwing: a missing or unreadable folder, or an
    // error midway, ends the loop with false.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && isPresetName(it->path().filename().string())) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> MilkdropPresetPack::unpackedName(const std::string& entryName)
{
    if (entryName.empty() || entryName.back() == '/' || entryName.back() == '\\') {
        return std::nullopt;
    }
    // Only '/' separates parts: "pack/sub/a.milk" becomes "a.milk", and any leading "../" parts
    // are dropped with the rest of the path.
    const std::size_t slash = entryName.find_last_of('/');
    std::string name = slash == std::string::npos ? entryName : entryName.substr(slash + 1);
    const bool control = std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
    // A leading dot rejects hidden names such as ".a.milk"; a control byte (below 0x20, or DEL)
    // rejects names such as one containing a newline.
    if (name.empty() || name.front() == '.' || control || !isPresetName(name)) {
        return std::nullopt;
    }
    return name;
}

std::optional<std::string> MilkdropPresetPack::unpack(SkinArchive::Bytes pack, const std::filesystem::path& folder)
{
    // Held in an optional so it can be built inside the try and still be used after it.
    std::optional<SkinArchive> archive;
    try {
        archive.emplace(std::move(pack), maximumUnpackedBytes);
    } catch (const SkinArchive::Failure& failure) {
        return "the pack is not a ZIP archive that can be read (" + failure.text() + ")";
    }
    // Checked before the folder is made or anything is written, so a pack with too many entries
    // leaves the disk untouched.
    if (archive->entries().size() > maximumEntries) {
        return "the pack has more than " + std::to_string(maximumEntries) + " entries";
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return "the presets folder could not be created (" + error.message() + ")";
    }
    // unpacked sums the declared sizes of entries that pass the name filter only. It is checked
    // before each read, but files written before a limit is hit stay on disk.
    std::int64_t unpacked = 0;
    int written = 0;
    for (const SkinArchive::Entry& entry : archive->entries()) {
        const std::optional<std::string> name = unpackedName(entry.name);
        if (!name) {
            continue;
        }
        unpacked += entry.size;
        if (unpacked > maximumUnpackedBytes) {
            return "the pack unpacks to more than " + megabytes(maximumUnpackedBytes);
        }
        SkinArchive::Bytes bytes;
        try {
            bytes = archive->read(entry);
        } catch (const SkinArchive::Failure&) {
            continue; // one damaged preset costs only itself
        }
        try {
            AtomicFile::write(folder / *name, bytes);
        } catch (const AtomicFile::Error& failure) {
            return failure.what();
        }
        // Counts only successful writes, so a pack whose presets are all damaged ends as "no
        // presets".
        ++written;
    }
    if (written == 0) {
        return "the pack had no presets";
    }
    return std::nullopt;
}

QCoro::Task<std::optional<std::string>> MilkdropPresetPack::download(QNetworkAccessManager& network, QUrl url,
                                                                     std::filesystem::path folder,
                                                                     std::chrono::milliseconds timeLimit)
{
    QNetworkRequest request(url);
    // An idle transfer is aborted after inactivityLimitMs, even while the overall timeLimit has
    // time left.
    request.setTransferTimeout(inactivityLimitMs);
    BoundedReply body(network.get(request), maximumDownloadBytes, timeLimit);
    QNetworkReply* reply = body.reply();
    // Named before the await, as every temporary with a destructor: GCC 12 destroys those twice.
    auto awaitedReply = qCoro(reply);
    co_await awaitedReply.waitForFinished();
    // Size is checked first, so an oversize body is reported as such even if the reply also
    // carries an error.
    if (body.isTooLarge()) {
        co_return "the pack is larger than " + megabytes(maximumDownloadBytes);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A non-HTTP failure has no status and falls through to the error string; any status other
    // than 200, including a redirect, counts as a refusal.
    if (status.isValid() && status.toInt() != 200) {
        co_return "the server said no";
    }
    if (body.isTimedOut()) {
        co_return "the pack did not arrive in time";
    }
    if (reply->error() != QNetworkReply::NoError) {
        co_return reply->errorString().toStdString();
    }
    const QByteArray pack = body.takeBody();
    // isTooLarge is asked again once the body has been taken.
    if (body.isTooLarge()) {
        co_return "the pack is larger than " + megabytes(maximumDownloadBytes);
    }
    std::optional<std::string> failure =
        co_await unpackInBackground(SkinArchive::Bytes(pack.begin(), pack.end()), std::move(folder));
    co_return failure;
}

} // namespace qf
