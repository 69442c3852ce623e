#pragma once

#include <QObject>
#include <QTemporaryFile>
#include <QUrl>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace qf {

class BoundedReply;

// Fetches one song preview into a temporary file that only this user can read. Only http and
// https are fetched, the body is limited in size and the whole download in time; any problem
// ends it as failed. finished() is emitted once, never from within the constructor.
class PreviewDownload : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maximumBytes = 20 * 1024 * 1024;
    static constexpr int timeLimitMs = 20000;

    PreviewDownload(QNetworkAccessManager& network, const QUrl& url, QObject* parent = nullptr,
                    std::chrono::milliseconds timeLimit = std::chrono::milliseconds(timeLimitMs));
    ~PreviewDownload() override;

    bool succeeded() const { return succeeded_; }
    // Why the download failed, as the end of a sentence ("the preview download was refused
    // (HTTP 404)"); empty unless it failed.
    const QString& failure() const { return failure_; }
    // The downloaded file; empty unless the download succeeded.
    QString filePath() const;

signals:
    void finished();

private:
    bool save(const QByteArray& chunk);
    void complete();
    void fail(const QString& reason);

    std::unique_ptr<QTemporaryFile> file_;
    std::unique_ptr<BoundedReply> reply_;
    bool succeeded_ = false;
    QString failure_;
    bool done_ = false;
};

} // namespace qf
