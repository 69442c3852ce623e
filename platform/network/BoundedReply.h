#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <vector>

class QNetworkReply;

namespace qf {

// Owns a network reply and takes its body as it arrives, at most maximumBytes of it, within the
// deadline counted from when the request is sent. Qt holds no more than one chunk of the body
// meanwhile, however fast it comes. A body past the cap, a sink that refuses a chunk, the
// deadline passing (a server that sends a byte now and then is never caught by Qt's transfer
// timeout, which only limits silence), abort() and the end of the owner each abort the reply, and the abort
// reaches the network thread that holds the socket, which closes the connection at once. The reply
// is never cut off from Qt's own connections (QObject::disconnect() with no arguments would drop
// that abort, and a refused reply would go on reading the socket until the process ends).
//
// Aborting emits the reply's finished() at once, so whoever waits for it may end this object
// within that call.
class BoundedReply {
public:
    // Takes one chunk of the body; false ends the download.
    using Sink = std::function<bool(const QByteArray& chunk)>;

    // The most of the body Qt holds before it is taken.
    static constexpr qint64 chunkBytes = 256 * 1024;

    // Without a sink the body is kept, for takeBody().
    BoundedReply(QNetworkReply* reply, qint64 maximumBytes, std::chrono::milliseconds deadline, Sink sink = {});
    ~BoundedReply();
    BoundedReply(const BoundedReply&) = delete;
    BoundedReply& operator=(const BoundedReply&) = delete;

    QNetworkReply* reply() const { return reply_; }
    // The body went past maximumBytes; the reply was aborted.
    bool isTooLarge() const { return tooLarge_; }
    // The deadline passed before the reply finished; the reply was aborted.
    bool isTimedOut() const { return timedOut_; }
    // Ends the download now; the reply finishes with OperationCanceledError.
    void abort();
    // The body kept so far, with what Qt still holds of it; empty when it went past the cap.
    QByteArray takeBody();

private:
    // Takes what Qt holds. May end this object: it touches nothing of it after an abort.
    void take();

    QPointer<QNetworkReply> reply_;
    qint64 maximumBytes_;
    Sink sink_;
    QByteArray body_;
    qint64 received_ = 0;
    bool tooLarge_ = false;
    bool timedOut_ = false;
    bool stopped_ = false;
    std::vector<QMetaObject::Connection> connections_;
};

} // namespace qf
