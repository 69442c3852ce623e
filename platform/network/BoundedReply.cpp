#include "platform/network/BoundedReply.h"

#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace qf {

BoundedReply::BoundedReply(QNetworkReply* reply, qint64 maximumBytes, std::chrono::milliseconds deadline, Sink sink)
    : reply_(reply), maximumBytes_(maximumBytes), sink_(std::move(sink))
{
    // Qt's network thread honours the read buffer only if the size reaches it before the body
    // starts to flow; afterwards it reads the socket into memory as fast as it comes, however
    // little the main thread takes. A reply without a request body has started by now, so the size
    // is set at once, before anything else. One with a body (any sendCustomRequest() with data,
    // even empty) starts on the event loop's next pass and forgets a size set before that, so it
    // is set again just after.
    const qint64 bufferBytes = std::min(maximumBytes_ + 1, chunkBytes);
    reply->setReadBufferSize(bufferBytes);
    QMetaObject::invokeMethod(
        reply,
        [reply, bufferBytes] {
            if (!reply->isFinished()) {
                reply->setReadBufferSize(bufferBytes);
            }
        },
        Qt::QueuedConnection);
    // The reply owns the timer, so the timer outlives a handler of finished() that ends this object.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    connections_.push_back(QObject::connect(timer, &QTimer::timeout, reply, [this] {
        if (reply_ && !reply_->isFinished()) {
            timedOut_ = true;
            abort();
        }
    }));
    connections_.push_back(QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop));
    timer->start(deadline);
    connections_.push_back(QObject::connect(reply, &QIODevice::readyRead, reply, [this] { take(); }));
    // Connected before anyone who awaits the reply, so that the last chunk is taken first.
    connections_.push_back(QObject::connect(reply, &QNetworkReply::finished, reply, [this] { take(); }));
}

BoundedReply::~BoundedReply()
{
    for (const QMetaObject::Connection& connection : connections_) {
        QObject::disconnect(connection);
    }
    if (!reply_) {
        return;
    }
    if (!reply_->isFinished()) {
        reply_->abort();
    }
    reply_->deleteLater();
}

void BoundedReply::abort()
{
    if (!reply_ || reply_->isFinished()) {
        return;
    }
    stopped_ = true;
    body_.clear();
    reply_->abort();
}

QByteArray BoundedReply::takeBody()
{
    take();
    return tooLarge_ ? QByteArray() : std::exchange(body_, {});
}

void BoundedReply::take()
{
    // A body that states a length past the cap is refused before any of it is read.
    const QVariant length = reply_ ? reply_->header(QNetworkRequest::ContentLengthHeader) : QVariant();
    if (!stopped_ && length.isValid() && length.toLongLong() > maximumBytes_) {
        tooLarge_ = true;
        abort();
        return;
    }
    while (!stopped_ && reply_ && reply_->bytesAvailable() > 0) {
        const QByteArray chunk = reply_->read(std::min(maximumBytes_ + 1 - received_, chunkBytes));
        if (chunk.isEmpty()) {
            return;
        }
        received_ += chunk.size();
        const bool tooLarge = received_ > maximumBytes_;
        const bool refused = !tooLarge && sink_ && !sink_(chunk);
        if (tooLarge || refused) {
            tooLarge_ = tooLarge;
            abort();
            return;
        }
        if (!sink_) {
            body_ += chunk;
        }
    }
}

} // namespace qf
