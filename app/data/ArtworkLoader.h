#pragma once

#include "core/ArtworkRef.h"

#include <QCache>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QThreadPool>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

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
    // Counted from when a download is sent, which is when it takes one of the connections below.
    static constexpr std::chrono::milliseconds defaultDownloadTimeout{15000};
    // Downloads under way at once, as many as Qt opens to one host: the rest wait here rather than
    // in Qt's queue, where their time would run out before they were sent.
    static constexpr int concurrentDownloads = 6;
    // Decodes run on a small pool of their own, so a burst of covers leaves the other cores to
    // drawing instead of queueing on every one of them.
    static constexpr int decodeThreads = 2;

    static ArtworkLoader& shared();

    // The address of the artwork's image at `pixels` on its longer side, when its template makes a
    // valid one.
    static std::optional<QUrl> url(const ArtworkRef& artwork, int pixels);

    explicit ArtworkLoader(std::chrono::milliseconds downloadTimeout = defaultDownloadTimeout);
    ~ArtworkLoader();
    ArtworkLoader(const ArtworkLoader&) = delete;
    ArtworkLoader& operator=(const ArtworkLoader&) = delete;

    // A caller that no longer wants the image requests a stop: it then gets no image, and once
    // every caller of a URL has stopped, a download not yet decoded is given up (nothing cached).
    QCoro::Task<std::optional<QImage>> image(QUrl url, int maxPixels, std::stop_token stop = {});
    // The image already in memory for the URL, without waiting; views read it to show a known
    // cover in their first frame.
    std::optional<QImage> cached(const QUrl& url) const;

    // While paused, downloads wait to start; resuming starts them in the order they were asked
    // for, as many at once as concurrentDownloads allows. The launch pauses them until its first frame is drawn and the
    // restored songs are in, so that the network and the decoding threads start after those, not while they are made.
    void pauseDownloads();
    void resumeDownloads();

    // Decodes image data into a bitmap whose longer side is at most maxPixels (smaller images
    // keep their size). No bitmap for data that is not an image or is too large to decode.
    static std::optional<QImage> decode(const QByteArray& data, int maxPixels);

private:
    struct Fetch;

    std::shared_ptr<Fetch> fetch(const QUrl& url, int maxPixels);
    void download(const QUrl& url, int maxPixels, const std::shared_ptr<Fetch>& fetch);
    void startWaiting();
    static void release(Fetch& fetch);

    QNetworkAccessManager network_;
    QThreadPool decoders_;
    QCache<QUrl, QImage> cache_;
    QHash<QUrl, std::shared_ptr<Fetch>> inFlight_;
    std::chrono::milliseconds downloadTimeout_;
    bool paused_ = false;
    int downloading_ = 0;
    std::deque<std::function<void()>> waiting_;
};

} // namespace qf
