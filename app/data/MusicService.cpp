/*
 * Runs a worker thread that owns the web API client, and builds the account key from the
 * storefront country. The constructor starts the worker with a context object living on it.
 * client() makes the client lazily on the worker, and the destructor destroys it there before
 * stopping the thread. accountKey hands its body to onWorker and returns the body's result to the
 * awaiting thread.
 */
#include "app/data/MusicService.h"

#include "app/data/MusicServiceCaches.h"
#include "app/data/MusicServiceParts.h"

#include "platform/musickit/MusicDataRequest.h"

#include <QCryptographicHash>

#include <algorithm>

namespace qf {

using namespace serviceParts;

namespace {

// The library ids among the first limit items, with items lacking one skipped. They are sorted so
// the digest does not depend on item order.
std::vector<std::string> libraryIDs(const auto& items, std::size_t limit)
{
    std::vector<std::string> ids;
    for (std::size_t index = 0; index < std::min(limit, items.size()); ++index) {
        if (const LibraryID* id = items[index].ref().libraryID()) {
            ids.push_back(id->raw());
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

MusicService::MusicService()
    : MusicService(MusicAPIClient::defaultBaseURL(),
                   [library = MediaLibrary::fromSettings()] { return library.allMediaItems(); })
{}

MusicService::MusicService(std::optional<QUrl> apiBaseURL, LocalItems localItems)
    : apiBaseURL_(std::move(apiBaseURL)), localItems_(std::move(localItems)), caches_(std::make_unique<Caches>())
{
    worker_.setObjectName(QString::fromLatin1("MusicService"));
    workerContext_ = std::make_unique<QObject>();
    workerContext_->moveToThread(&worker_);
    worker_.start();
}

MusicService::~MusicService()
{
    // The client's network connections belong to the worker and end there.
    QMetaObject::invokeMethod(
        workerContext_.get(), [this] { client_.reset(); }, Qt::BlockingQueuedConnection);
    worker_.quit();
    worker_.wait();
}

MusicAPIClient& MusicService::client()
{
    Q_ASSERT(QThread::currentThread() == &worker_);
    // Created on first use, which is always on the worker because of the assertion above.
    if (!client_) {
        client_ = std::make_unique<MusicAPIClient>(apiBaseURL_);
    }
    return *client_;
}

QCoro::Task<std::optional<std::string>> MusicService::accountKey(std::optional<Library> library)
{
    auto body = [this, library = std::move(library)]() -> QCoro::Task<std::optional<std::string>> {
        std::string country;
        try {
            const QString code = co_await MusicDataRequest::currentCountryCode(client());
            country = text(code);
        } catch (...) {
            country.clear();
        }
        // A key made up without the storefront would switch accounts and delete the user's snapshot.
        if (country.empty()) {
            co_return std::nullopt;
        }
        const std::string key = "am-" + country;
        if (!library) {
            co_return key;
        }
        // Playlist ids come first, and only when there are none are the first 50 songs used.
        std::vector<std::string> ids = libraryIDs(library->playlists, library->playlists.size());
        if (ids.empty()) {
            ids = libraryIDs(library->songs, 50);
        }
        if (ids.empty()) {
            co_return key;
        }
        QByteArray joined;
        for (const std::string& id : ids) {
            // Ids are joined by newlines, so ["a","b"] hashes the bytes "a\nb".
            if (!joined.isEmpty()) {
                joined.append('\n');
            }
            joined.append(id.data(), static_cast<qsizetype>(id.size()));
        }
        // The first 6 bytes of the SHA-256 give the 12 hex digits appended after "-".
        const QByteArray digest = QCryptographicHash::hash(joined, QCryptographicHash::Sha256).left(6);
        co_return key + "-" + digest.toHex().toStdString();
    };
    // The body is a local of this frame, and it stays alive until the awaited task ends, as
    // onWorker requires.
    std::optional<std::string> key = co_await onWorker(body);
    co_return key;
}

} // namespace qf
