#include "app/data/ArtworkLoader.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkReply>
#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace qf {

ArtworkLoader& ArtworkLoader::shared()
{
    static ArtworkLoader* instance = new ArtworkLoader();
    return *instance;
}

ArtworkLoader::ArtworkLoader()
{
    cache_.setMaxCost(cacheCostLimit);
}

QCoro::Task<std::optional<QImage>> ArtworkLoader::image(QUrl url, int maxPixels)
{
    if (const QImage* cached = cache_.object(url)) {
        co_return *cached;
    }
    auto pending = inFlight_.find(url);
    if (pending == inFlight_.end()) {
        pending = inFlight_.insert(url, fetch(url, maxPixels));
    }
    const QFuture<std::optional<QImage>> future = *pending;
    std::optional<QImage> bitmap = co_await future;
    inFlight_.remove(url);
    if (!bitmap) {
        co_return std::nullopt;
    }
    cache_.insert(url, new QImage(*bitmap), bitmap->bytesPerLine() * bitmap->height());
    co_return bitmap;
}

std::optional<QImage> ArtworkLoader::cached(const QUrl& url) const
{
    if (const QImage* image = cache_.object(url)) {
        return *image;
    }
    return std::nullopt;
}

QFuture<std::optional<QImage>> ArtworkLoader::fetch(const QUrl& url, int maxPixels)
{
    auto promise = std::make_shared<QPromise<std::optional<QImage>>>();
    promise->start();
    QFuture<std::optional<QImage>> future = promise->future();
    const auto finish = [promise](std::optional<QImage> bitmap) {
        promise->addResult(std::move(bitmap));
        promise->finish();
    };
    // Artwork comes from the web; any other scheme could reach local files or other services.
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) {
        finish(std::nullopt);
        return future;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(downloadTimeoutMs);
    QNetworkReply* reply = network_.get(request);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maximumDownloadBytes) {
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, finish, maxPixels] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            finish(std::nullopt);
            return;
        }
        QByteArray data = reply->readAll();
        QThreadPool::globalInstance()->start(
            [data = std::move(data), finish, maxPixels] { finish(decode(data, maxPixels)); });
    });
    return future;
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
