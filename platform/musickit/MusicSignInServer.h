#pragma once

#include "platform/musickit/HttpRequestReader.h"
#include "platform/musickit/MusicSignInPage.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <map>
#include <optional>
#include <vector>

class QTcpSocket;

namespace qf {

// The one-shot web server of the browser sign-in. It listens on 127.0.0.1 only, on a free port,
// under a path that holds a random one-time secret, and serves the sign-in page there once. A
// connection whose client end the kernel does not name as this user's (another user's, or one
// already closed or reset) is refused before a byte of it is read. The address is kept from other users, and should it
// reach them anyway, it is not enough to answer: the page carries a second secret in its body
// only, and its answer (the music-user token, or word that the user gave up or left) must hold
// that secret and come from the page's own origin with a small body. A second request for the page
// means someone else has the address: the sign-in ends. Before it posts the token the page has the
// server prove, with an HMAC of a fresh challenge keyed by the page secret, that it is still the
// server that served it. After the answer or the time limit it stops listening and refuses what
// still arrives.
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
    // A connection that has not sent a request line naming the secret by then is dropped.
    static constexpr std::chrono::seconds requestLineTimeLimit{1};
    // A connection that has not sent its whole request by then is dropped.
    static constexpr std::chrono::seconds requestTimeLimit{10};
    // Connections held at once, counted apart for those still without a request line naming the
    // secret and those with one, so that the first kind cannot take the page's slots. A new
    // connection of the first kind past the count replaces the oldest; one of the second kind
    // past it is answered 503.
    static constexpr int maximumConnections = 16;

    explicit MusicSignInServer(Page page, QObject* parent = nullptr);
    ~MusicSignInServer() override;

    // Starts listening for at most timeLimit; false when no loopback port could be bound.
    bool listen(std::chrono::milliseconds timeLimit);
    // http://127.0.0.1:<port>/<secret>/
    QUrl pageUrl() const;
    QString origin() const;
    bool isListening() const { return server_.isListening(); }
    // The sign-in ended because the page was asked for a second time.
    bool pageOpenedTwice() const { return pageOpenedTwice_; }
    // Ends the sign-in now, without a token.
    void cancel() { finish({}); }
    // Why the page gave up, once it has said so.
    std::optional<MusicSignInPage::Failure> pageFailure() const { return pageFailure_; }
    // A connection of another user was refused.
    bool refusedAnotherUser() const { return refusedAnotherUser_; }

signals:
    // The page has been served; nobody gets it again.
    void pageServed();
    // Sent the first time a connection of another user is refused.
    void anotherUserRefused();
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

    struct Connection {
        HttpRequestReader reader;
        // Accepted before every connection with a greater number.
        quint64 number = 0;
        // Its request line names the secret.
        bool addressed = false;
    };

    void accept();
    void read(QTcpSocket* socket);
    // Whether a connection may go on once its request line is read; answers it when not.
    bool admit(QTcpSocket* socket, Connection& connection);
    // outcome: set when the request ends the sign-in.
    Response answer(const HttpRequestReader::Request& request, std::optional<QString>& outcome);
    Response answerPost(const HttpRequestReader::Request& request, const QByteArray& action,
                        std::optional<QString>& outcome) const;
    Response answerProof(const QJsonObject& body) const;
    int count(bool addressed) const;
    void drop(QTcpSocket* socket);
    void reply(QTcpSocket* socket, const Response& response);
    void finish(const QString& musicUserToken);

    Page page_;
    QByteArray secret_;
    QByteArray pageSecret_;
    QTcpServer server_;
    QTimer timeLimit_;
    std::map<QTcpSocket*, Connection> connections_;
    quint64 accepted_ = 0;
    bool pageServed_ = false;
    bool pageOpenedTwice_ = false;
    bool finished_ = false;
    bool refusedAnotherUser_ = false;
    std::optional<MusicSignInPage::Failure> pageFailure_;
};

} // namespace qf
