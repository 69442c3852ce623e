#include "app/data/ArtworkLoader.h"
#include "app/diagnostics/ArtworkSample.h"
#include "app/diagnostics/SelfTest.h"
#include "app/store/AppStore.h"
#include "platform/musickit/Album.h"
#include "platform/musickit/MusicLibraryRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace qf {
namespace {

constexpr int downloadTimeoutMs = 15000;

// A plain download of the URL, outside the artwork loader. An answer of any HTTP status counts
// as a download that got its data; only a failure to get an answer is an error.
QCoro::Task<std::string> rawFetch(QNetworkAccessManager& network, QUrl url)
{
    if (!ArtworkSample::isFetchable(url)) {
        co_return ArtworkSample::failureOutcome(QStringLiteral("unsupported URL"));
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(downloadTimeoutMs);
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        network.get(request), [](QNetworkReply* done) { done->deleteLater(); });
    // Named before the await, as every temporary with a destructor: GCC 12 destroys those twice.
    auto awaitedReply = qCoro(reply.get());
    co_await awaitedReply.waitForFinished();
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        co_return ArtworkSample::bodyOutcome(reply->readAll());
    }
    co_return ArtworkSample::failureOutcome(reply->errorString());
}

QCoro::Task<bool> loads(QUrl url)
{
    if (!ArtworkSample::isFetchable(url)) {
        co_return false;
    }
    const std::optional<QImage> image = co_await ArtworkLoader::shared().image(url, ArtworkSample::side);
    co_return image.has_value();
}

} // namespace

QCoro::Task<> SelfTest::artwork(AppStore& store, Checks& checks)
{
    const std::vector<QUrl> stored = ArtworkSample::storedUrls(store.state().library->albums);
    std::size_t loaded = 0;
    for (const QUrl& url : stored) {
        const bool shown = co_await loads(url);
        loaded += shown ? 1 : 0;
    }
    checks.check(ArtworkSample::checkText(loaded, stored.size()), ArtworkSample::passes(loaded, stored.size()));

    std::vector<Album> live;
    try {
        MusicAPIClient client;
        MusicLibraryRequest<Album> request;
        request.limit = 20;
        MusicItemCollection<Album> response = co_await request.response(client);
        live = std::move(response.items);
    } catch (const std::exception&) {
        live.clear();
    }
    std::size_t liveLoaded = 0;
    for (const Album& album : live) {
        if (album.artwork) {
            if (const std::optional<QUrl> url = album.artwork->url(ArtworkSample::side, ArtworkSample::side)) {
                const bool shown = co_await loads(*url);
                liveLoaded += shown ? 1 : 0;
            }
        }
    }

    std::map<std::string, int> outcomes;
    QNetworkAccessManager network;
    for (const QUrl& url : stored) {
        const std::string outcome = co_await rawFetch(network, url);
        ++outcomes[outcome];
    }
    checks.notes.push_back(ArtworkSample::fetchNote(outcomes));
    checks.notes.push_back(ArtworkSample::liveNote(liveLoaded, live.size(), stored));
}

} // namespace qf
