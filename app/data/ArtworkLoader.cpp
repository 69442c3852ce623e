#include "app/data/ArtworkLoader.h"

#include "platform/network/BoundedReply.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <atomic>
#include <memory>
#include <utility>

namespace qf {

std::optional<QUrl> ArtworkLoader::url(const ArtworkRef& artwork, int pixels)
{
    const std::optional<Url> address = artwork.url(pixels);
    if (!address) {
        return std::nullopt;
    }
    QUrl url(QString::fromStdString(address->relative()), QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

ArtworkLoader& ArtworkLoader::shared()
{
    static ArtworkLoader* instance = new ArtworkLoader();
    return *instance;
}

// One download and decode under way, shared by every caller of its URL.
struct ArtworkLoader::Fetch {
    QFuture<std::optional<QImage>> future;
    // Callers still waiting that have not stopped.
    int wanted = 0;
    // Set once nobody wants the result; read by the decoding thread.
    std::shared_ptr<std::atomic<bool>> givenUp = std::make_shared<std::atomic<bool>>(false);
    QPointer<QNetworkReply> reply;
    // Gives every caller the result; safe to call from the decoding thread.
    std::function<void(std::optional<QImage>)> finish;
    // Not started yet: downloads are paused or every connection is taken.
    bool waiting = false;
};

ArtworkLoader::ArtworkLoader(std::chrono::milliseconds downloadTimeout) : downloadTimeout_(downloadTimeout)
{
    cache_.setMaxCost(cacheCostLimit);
    decoders_.setMaxThreadCount(decodeThreads);
}

ArtworkLoader::~ArtworkLoader() = default;

QCoro::Task<std::optional<QImage>> ArtworkLoader::image(QUrl url, int maxPixels, std::stop_token stop)
{
    if (const QImage* cached = cache_.object(url)) {
        co_return *cached;
    }
    if (stop.stop_requested()) {
        co_return std::nullopt;
    }
    std::shared_ptr<Fetch> pending = inFlight_.value(url);
    if (!pending || *pending->givenUp) {
        pending = fetch(url, maxPixels);
        inFlight_.insert(url, pending);
    }
    ++pending->wanted;
    const std::stop_callback giveUp(stop, [pending] { release(*pending); });
    const QFuture<std::optional<QImage>> future = pending->future;
    std::optional<QImage> bitmap = co_await future;
    if (inFlight_.value(url) == pending) {
        inFlight_.remove(url);
    }
    if (!bitmap) {
        co_return std::nullopt;
    }
    cache_.insert(url, new QImage(*bitmap), bitmap->bytesPerLine() * bitmap->height());
    if (stop.stop_requested()) {
        co_return std::nullopt;
    }
    co_return bitmap;
}

void ArtworkLoader::release(Fetch& fetch)
{
    if (--fetch.wanted > 0 || fetch.future.isFinished()) {
        return;
    }
    *fetch.givenUp = true;
    if (fetch.waiting) {
        fetch.finish(std::nullopt);
    } else if (fetch.reply) {
        // Still downloading: the reply ends now and its callers get no image.
        fetch.reply->abort();
    }
}

std::optional<QImage> ArtworkLoader::cached(const QUrl& url) const
{
    if (const QImage* image = cache_.object(url)) {
        return *image;
    }
    return std::nullopt;
}

std::shared_ptr<ArtworkLoader::Fetch> ArtworkLoader::fetch(const QUrl& url, int maxPixels)
{
    auto made = std::make_shared<Fetch>();
    auto promise = std::make_shared<QPromise<std::optional<QImage>>>();
    promise->start();
    made->future = promise->future();
    made->finish = [promise](std::optional<QImage> bitmap) {
        promise->addResult(std::move(bitmap));
        promise->finish();
    };
    // Artwork comes from the web; any other scheme could reach local files or other services.
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) {
        made->finish(std::nullopt);
        return made;
    }
    if (paused_ || downloading_ >= concurrentDownloads) {
        made->waiting = true;
        waiting_.push_back([this, url, maxPixels, made] { download(url, maxPixels, made); });
    } else {
        download(url, maxPixels, made);
    }
    return made;
}

void ArtworkLoader::download(const QUrl& url, int maxPixels, const std::shared_ptr<Fetch>& fetch)
{
    fetch->waiting = false;
    // Everyone who asked stopped while the download waited; they have had their answer.
    if (*fetch->givenUp) {
        return;
    }
    ++downloading_;
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(downloadTimeout_.count()));
    // The body is taken as it arrives, at most maximumDownloadBytes of it, all of it within the
    // timeout: a cover that trickles in must not hold a connection the others wait for.
    auto body = std::make_shared<BoundedReply>(network_.get(request), maximumDownloadBytes, downloadTimeout_);
    QNetworkReply* reply = body->reply();
    fetch->reply = reply;
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [this, reply, body, finish = fetch->finish, maxPixels, givenUp = fetch->givenUp]() mutable {
                         // The reply goes once this handler ends.
                         const std::shared_ptr<BoundedReply> ended = std::exchange(body, nullptr);
                         --downloading_;
                         startWaiting();
                         if (reply->error() != QNetworkReply::NoError || ended->isTooLarge() || *givenUp) {
                             finish(std::nullopt);
                             return;
                         }
                         QByteArray data = ended->takeBody();
                         decoders_.start([data = std::move(data), finish, maxPixels, givenUp] {
                             finish(*givenUp ? std::nullopt : decode(data, maxPixels));
                         });
                     });
}

void ArtworkLoader::pauseDownloads()
{
    paused_ = true;
}

void ArtworkLoader::resumeDownloads()
{
    paused_ = false;
    startWaiting();
}

void ArtworkLoader::startWaiting()
{
    // A download whose callers all stopped while it waited takes no connection, so the loop goes on.
    while (!paused_ && downloading_ < concurrentDownloads && !waiting_.empty()) {
        const std::function<void()> start = std::move(waiting_.front());
        waiting_.pop_front();
        start();
    }
}

std::optional<QImage> ArtworkLoader::decode(const QByteArray& data, int maxPixels)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > maximumSourceSide || size.height() > maximumSourceSide ||
        maxPixels <= 0) {
        return std::nullopt;
    }
    const int longer = std::max(size.width(), size.height());
    if (longer > maxPixels) {
        reader.setScaledSize(size.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    return image;
}

} // namespace qf
