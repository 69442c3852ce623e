#pragma once

#include "platform/musickit/HttpRequestReader.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <map>
#include <optional>

class QTcpSocket;

namespace qf {

// The one-shot web server of the browser sign-in. It listens on 127.0.0.1 only, on a free port,
// under a path that holds a random one-time secret, and serves the sign-in page there. It takes
// one answer from that page: the music-user token, or word that the user gave up or left. Posts
// must come from the page's own origin with a small body; anything else is refused. After the
// answer or the time limit it stops listening and refuses what still arrives.
class MusicSignInServer : public QObject {
    Q_OBJECT
public:
    struct Page {
        QString developerToken;
        // MusicKit JS; an http or https address.
        QUrl scriptUrl;
        QString appBuild;
    };

    static constexpr HttpRequestReader::Limits limits{8 * 1024, 16 * 1024};
    // A connection that has not sent its whole request by then is dropped.
    static constexpr std::chrono::seconds requestTimeLimit{10};
    static constexpr int maximumConnections = 16;

    explicit MusicSignInServer(Page page, QObject* parent = nullptr);
    ~MusicSignInServer() override;

    // Starts listening for at most timeLimit; false when no loopback port could be bound.
    bool listen(std::chrono::milliseconds timeLimit);
    // http://127.0.0.1:<port>/<secret>/
    QUrl pageUrl() const;
    QString origin() const;
    bool isListening() const { return server_.isListening(); }

signals:
    // Sent once: the token the page posted, or empty when the user gave up, left the page or the
    // time ran out. The server has stopped listening by then.
    void finished(const QString& musicUserToken);

private:
    struct Response {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        QByteArray extraHeaders;
    };

    void accept();
    void read(QTcpSocket* socket);
    // outcome: set when the request ends the sign-in.
    Response answer(const HttpRequestReader::Request& request, std::optional<QString>& outcome) const;
    Response answerPost(const HttpRequestReader::Request& request, const QByteArray& action,
                        std::optional<QString>& outcome) const;
    void drop(QTcpSocket* socket);
    void reply(QTcpSocket* socket, const Response& response);
    void finish(const QString& musicUserToken);

    Page page_;
    QByteArray secret_;
    QTcpServer server_;
    QTimer timeLimit_;
    std::map<QTcpSocket*, HttpRequestReader> readers_;
    bool finished_ = false;
};

} // namespace qf
