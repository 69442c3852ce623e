#pragma once

#include <QCache>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace qf {

// Loads cover images: from an in-memory cache bounded by decoded bytes, or by downloading once
// per URL and decoding off the main thread into a bitmap no larger than asked for. Every
// failure yields no image. Main thread only.
class ArtworkLoader {
public:
    static constexpr qsizetype cacheCostLimit = 48 * 1024 * 1024;
    // Sources larger than this on either side are refused before decoding.
    static constexpr int maximumSourceSide = 16384;
    static constexpr qint64 maximumDownloadBytes = 32 * 1024 * 1024;
    static constexpr int downloadTimeoutMs = 15000;

    static ArtworkLoader& shared();

    ArtworkLoader();
    ArtworkLoader(const ArtworkLoader&) = delete;
    ArtworkLoader& operator=(const ArtworkLoader&) = delete;

    QCoro::Task<std::optional<QImage>> image(QUrl url, int maxPixels);
    // The image already in memory for the URL, without waiting; views read it to show a known
    // cover in their first frame.
    std::optional<QImage> cached(const QUrl& url) const;

    // Decodes image data into a bitmap whose longer side is at most maxPixels (smaller images
    // keep their size). No bitmap for data that is not an image or is too large to decode.
    static std::optional<QImage> decode(const QByteArray& data, int maxPixels);

private:
    QFuture<std::optional<QImage>> fetch(const QUrl& url, int maxPixels);

    QNetworkAccessManager network_;
    QCache<QUrl, QImage> cache_;
    QHash<QUrl, QFuture<std::optional<QImage>>> inFlight_;
};

} // namespace qf
