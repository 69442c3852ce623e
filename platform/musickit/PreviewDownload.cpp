/*
 * Downloads one preview through a BoundedReply that hands each chunk to save, which writes it
 * straight into a temporary file in the system temp folder. An unusable address or a file that
 * cannot be opened is reported through a zero-delay timer, so finished() always comes from the
 * event loop. complete() turns the end of the reply into success or a reason, and both complete()
 * and fail() set done_, so finished() is emitted once.
 */
#include "platform/musickit/PreviewDownload.h"

#include "platform/network/BoundedReply.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace qf {

PreviewDownload::PreviewDownload(QNetworkAccessManager& network, const QUrl& url, QObject* parent,
                                 std::chrono::milliseconds timeLimit)
    : QObject(parent), file_(std::make_unique<QTemporaryFile>(QDir::tempPath() + "/quillfern-preview-XXXXXX"))
{
    QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https")) {
        // Reported from the event loop, as a download that ends later would be.
        QTimer::singleShot(0, this, [this] { fail("its preview address cannot be fetched"); });
        return;
    }
    if (!file_->open()) {
        QTimer::singleShot(0, this, [this] { fail("its preview could not be saved: " + file_->errorString()); });
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(timeLimit.count()));
    // A chain of more than three redirects ends the reply with an error.
    request.setMaximumRedirectsAllowed(3);
    reply_ = std::make_unique<BoundedReply>(network.get(request), maximumBytes, timeLimit,
                                            [this](const QByteArray& chunk) { return save(chunk); });
    connect(reply_->reply(), &QNetworkReply::finished, this, &PreviewDownload::complete);
}

PreviewDownload::~PreviewDownload()
{
    if (reply_) {
        // A download still under way ends with this object, which it must not tell.
        QObject::disconnect(reply_->reply(), nullptr, this, nullptr);
    }
}

QString PreviewDownload::filePath() const
{
    return succeeded_ ? file_->fileName() : QString();
}

// A short write only records the reason here; complete() reports it once the reply has ended.
bool PreviewDownload::save(const QByteArray& chunk)
{
    if (file_->write(chunk) != chunk.size()) {
        failure_ = "its preview could not be saved: " + file_->errorString();
        return false;
    }
    return true;
}

void PreviewDownload::complete()
{
    // done_ blocks a second report after fail(); an empty reply_ means the constructor returned
    // early.
    if (done_ || !reply_) {
        return;
    }
    if (reply_->isTooLarge()) {
        fail("its preview is larger than a preview can be");
        return;
    }
    if (reply_->isTimedOut()) {
        fail("the preview did not arrive in time");
        return;
    }
    if (!failure_.isEmpty()) {
        fail(failure_);
        return;
    }
    QNetworkReply* reply = reply_->reply();
    // A connection that failed, also one a redirect led to, is named as such: the status then
    // belongs to the redirect, not to an answer.
    const QNetworkReply::NetworkError error = reply->error();
    // Qt numbers connection and proxy errors below ContentAccessDenied and content-level errors
    // from it upward, so only the first kind is reported here and an HTTP refusal reaches the
    // status check with its code.
    if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) {
        fail("the preview could not be downloaded: " + reply->errorString());
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means the reply carries no HTTP status; a 404 fails here with its number.
    if (status != 0 && (status < 200 || status > 299)) {
        fail(QString("the preview download was refused (HTTP %1)").arg(status));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail("the preview could not be downloaded: " + reply->errorString());
        return;
    }
    if (!file_->flush()) {
        fail("its preview could not be saved: " + file_->errorString());
        return;
    }
    // An empty body counts as a failure even with status 200.
    if (file_->size() == 0) {
        fail("its preview download was empty");
        return;
    }
    done_ = true;
    succeeded_ = true;
    // Released on success too, so the destructor finds nothing to disconnect.
    reply_.reset();
    emit finished();
}

void PreviewDownload::fail(const QString& reason)
{
    // The first reason stays; later calls change nothing.
    if (done_) {
        return;
    }
    done_ = true;
    failure_ = reason;
    // Ends a download still under way; its connection closes with it.
    reply_.reset();
    // The partial file is kept, but filePath() stays empty because succeeded_ stays false.
    file_->close();
    emit finished();
}

} // namespace qf
