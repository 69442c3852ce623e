#include "platform/musickit/PreviewDownload.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace qf {

PreviewDownload::PreviewDownload(QNetworkAccessManager& network, const QUrl& url, QObject* parent)
    : QObject(parent), file_(std::make_unique<QTemporaryFile>(QDir::tempPath() + "/quillfern-preview-XXXXXX"))
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { fail("the preview did not arrive in time"); });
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
    request.setTransferTimeout(timeLimitMs);
    request.setMaximumRedirectsAllowed(3);
    reply_ = network.get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &PreviewDownload::receive);
    connect(reply_, &QNetworkReply::finished, this, &PreviewDownload::complete);
    deadline_.start(timeLimitMs);
}

PreviewDownload::~PreviewDownload()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

QString PreviewDownload::filePath() const
{
    return succeeded_ ? file_->fileName() : QString();
}

void PreviewDownload::receive()
{
    if (done_ || !reply_) {
        return;
    }
    QByteArray bytes = reply_->readAll();
    if (file_->size() + bytes.size() > maximumBytes) {
        fail("its preview is larger than a preview can be");
    } else if (file_->write(bytes) != bytes.size()) {
        fail("its preview could not be saved: " + file_->errorString());
    }
}

void PreviewDownload::complete()
{
    if (done_ || !reply_) {
        return;
    }
    receive();
    if (done_) {
        return;
    }
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && (status < 200 || status > 299)) {
        fail(QString("the preview download was refused (HTTP %1)").arg(status));
        return;
    }
    if (reply_->error() != QNetworkReply::NoError) {
        fail("the preview could not be downloaded: " + reply_->errorString());
        return;
    }
    if (!file_->flush()) {
        fail("its preview could not be saved: " + file_->errorString());
        return;
    }
    if (file_->size() == 0) {
        fail("its preview download was empty");
        return;
    }
    done_ = true;
    succeeded_ = true;
    deadline_.stop();
    reply_->deleteLater();
    reply_.clear();
    emit finished();
}

void PreviewDownload::fail(const QString& reason)
{
    if (done_) {
        return;
    }
    done_ = true;
    failure_ = reason;
    deadline_.stop();
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_.clear();
    }
    file_->close();
    emit finished();
}

} // namespace qf
