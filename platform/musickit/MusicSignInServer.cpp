#include "platform/musickit/MusicSignInServer.h"

#include "platform/musickit/LoopbackConnectionOwner.h"
#include "platform/musickit/MusicSignInPage.h"
#include "platform/musickit/MusicTokens.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QTcpSocket>

#include <algorithm>
#include <array>

#include <unistd.h>

namespace qf {

namespace {

// Any status not listed here gets the phrase "Error".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 410:
        return "Gone";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Error";
    }
}

// The page stops answering this long before the server stops listening, so that it never posts to
// a port the server has let go of.
constexpr int pageDeadlineMargin = 5000;

// Unpadded base64url, so the result can sit in a URL path segment unchanged.
QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray randomSecret()
{
    // Eight 32-bit words are 32 random bytes, which make 43 characters of unpadded base64url.
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return base64Url(QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words)));
}

// Compares every character without stopping at the first difference, so response times tell
// nothing of the secret.
bool sameSecret(QByteArrayView given, const QByteArray& secret)
{
    // Only a difference in length ends the comparison early.
    if (given.size() != secret.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (qsizetype index = 0; index < secret.size(); ++index) {
        difference |= static_cast<unsigned char>(given[index] ^ secret[index]);
    }
    return difference == 0;
}

} // namespace

MusicSignInServer::MusicSignInServer(Page page, QObject* parent)
    : QObject(parent), page_(std::move(page)), secret_(randomSecret()), pageSecret_(randomSecret())
{
    server_.setMaxPendingConnections(maximumConnections);
    connect(&server_, &QTcpServer::newConnection, this, &MusicSignInServer::accept);
    timeLimit_.setSingleShot(true);
    // Running out of time ends the sign-in with an empty token.
    connect(&timeLimit_, &QTimer::timeout, this, [this] { finish({}); });
}

MusicSignInServer::~MusicSignInServer()
{
    // Open connections (a browser opens some ahead of use) go first and tell nobody: their
    // signals would otherwise reach this server while its members are already gone.
    for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>()) {
        socket->disconnect(this);
        delete socket;
    }
}

bool MusicSignInServer::listen(std::chrono::milliseconds timeLimit)
{
    // A server that has finished cannot listen again; port 0 lets the system choose a free port,
    // which origin and pageUrl then report.
    if (finished_ || !server_.listen(QHostAddress::LocalHost, 0)) {
        return false;
    }
    timeLimit_.start(timeLimit);
    return true;
}

QString MusicSignInServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

QUrl MusicSignInServer::pageUrl() const
{
    return QUrl(origin() + QLatin1Char('/') + QString::fromLatin1(secret_) + QLatin1Char('/'));
}

void MusicSignInServer::accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // One question to the kernel per connection, answered from its lookup of that socket.
        const std::optional<uid_t> owner = LoopbackConnectionOwner::ownerOf(
            {socket->peerAddress(), socket->peerPort()}, {socket->localAddress(), socket->localPort()});
        // An owner the lookup could not find (nullopt) also compares unequal, so it is refused
        // like another user. Only a known other owner is announced, and only the first time.
        if (owner != ::getuid()) {
            socket->abort();
            socket->deleteLater();
            if (owner && !refusedAnotherUser_) {
                refusedAnotherUser_ = true;
                emit anotherUserRefused();
            }
            continue;
        }
        // With maximumConnections connections still waiting for a request line, the one accepted
        // earliest is dropped to make room; accepted_ numbers connections in order.
        if (count(false) >= maximumConnections) {
            // The oldest has had the longest to send its request line.
            QTcpSocket* oldest = nullptr;
            // Starts above every number handed out, so any waiting connection has a smaller one.
            quint64 oldestNumber = accepted_ + 1;
            for (const auto& [other, connection] : connections_) {
                if (!connection.addressed && connection.number < oldestNumber) {
                    oldest = other;
                    oldestNumber = connection.number;
                }
            }
            drop(oldest);
        }
        connections_.emplace(socket, Connection{HttpRequestReader(limits), ++accepted_, false});
        // Qt's own buffer may not grow past what the reader would take anyway.
        socket->setReadBufferSize(limits.headerBytes + limits.bodyBytes);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        // The socket is the timers' context, so deleting the socket cancels them. The first limit
        // drops only a connection not yet admitted; the second drops any connection still
        // unanswered, since reply removes answered ones from connections_.
        QTimer::singleShot(requestLineTimeLimit, socket, [this, socket] {
            const auto found = connections_.find(socket);
            if (found != connections_.end() && !found->second.addressed) {
                drop(socket);
            }
        });
        QTimer::singleShot(requestTimeLimit, socket, [this, socket] {
            if (connections_.contains(socket)) {
                drop(socket);
            }
        });
    }
}

int MusicSignInServer::count(bool addressed) const
{
    return static_cast<int>(std::count_if(connections_.begin(), connections_.end(), [addressed](const auto& entry) {
        return entry.second.addressed == addressed;
    }));
}

void MusicSignInServer::drop(QTcpSocket* socket)
{
    connections_.erase(socket);
    socket->abort();
    socket->deleteLater();
}

void MusicSignInServer::read(QTcpSocket* socket)
{
    const auto found = connections_.find(socket);
    if (found == connections_.end()) {
        // A connection that was answered or dropped stays open until it closes; its further data
        // is read and thrown away so it does not pile up.
        socket->readAll();
        return;
    }
    Connection& connection = found->second;
    const HttpRequestReader::State state = connection.reader.feed(socket->readAll());
    if (state == HttpRequestReader::State::failed) {
        reply(socket, Response{connection.reader.failureStatus(), {}, {}, {}});
        return;
    }
    // admit runs as soon as the request line is in, even while headers are still arriving, so a
    // wrong path is refused without waiting for the rest.
    if (!connection.addressed && connection.reader.requestLineRead() && !admit(socket, connection)) {
        return;
    }
    if (state == HttpRequestReader::State::reading) {
        return;
    }
    std::optional<QString> outcome;
    const Response response = answer(connection.reader.request(), outcome);
    // An empty outcome is an ending without a token. For a cancel post it records why; any other
    // body leaves the failure as none.
    if (outcome && outcome->isEmpty()) {
        pageFailure_ = MusicSignInPage::failureOf(connection.reader.request().body);
    }
    // The response is written before finish, and finish only stops listening, so this connection
    // still gets its answer.
    reply(socket, response);
    if (outcome) {
        finish(*outcome);
    }
}

bool MusicSignInServer::admit(QTcpSocket* socket, Connection& connection)
{
    // The target is /<secret>/<resource>.
    const QByteArray& target = connection.reader.request().target;
    // With a 43-character secret, secretEnd is 44: in "/<secret>/token" the slash is at index 44
    // and the target is longer than 44, so "/<secret>/" alone also passes.
    const qsizetype secretEnd = 1 + secret_.size();
    if (target.size() <= secretEnd || !sameSecret(QByteArrayView(target).sliced(1, secret_.size()), secret_) ||
        target[secretEnd] != '/') {
        // A wrong secret and a malformed target both get the same 404.
        reply(socket, Response{404, {}, {}, {}});
        return false;
    }
    // Admitted connections have their own cap, apart from the waiting connections that accept
    // limits.
    if (count(true) >= maximumConnections) {
        reply(socket, Response{503, {}, {}, {}});
        return false;
    }
    connection.addressed = true;
    return true;
}

MusicSignInServer::Response MusicSignInServer::answer(const HttpRequestReader::Request& request,
                                                      std::optional<QString>& outcome)
{
    if (finished_) {
        return {410, {}, {}, {}};
    }
    // Drops "/", the secret and the next "/": "/<secret>/proof" gives "proof", and "/<secret>/"
    // gives an empty resource, which is the page.
    const QByteArray resource = request.target.mid(2 + secret_.size());
    if (resource.isEmpty() || resource == "signin.js") {
        if (request.method != "GET") {
            return {405, {}, {}, "Allow: GET\r\n"};
        }
        if (resource.isEmpty()) {
            if (pageServed_) {
                // Whoever asks second, the page and its secret may be in other hands.
                pageOpenedTwice_ = true;
                outcome = QString();
                return {410,
                        "text/plain; charset=utf-8",
                        "This sign-in page was opened before, so the sign-in has stopped. Go back to Quillfern "
                        "to connect again.\n",
                        {}};
            }
            pageServed_ = true;
            emit pageServed();
            // With 60000 ms left the page is given 55000. Under 5000 ms, or with the timer stopped
            // so that remainingTime is -1, it gets 0 and the script posts nothing.
            const int timeLeft = std::max(0, timeLimit_.remainingTime() - pageDeadlineMargin);
            return {200,
                    "text/html; charset=utf-8",
                    MusicSignInPage::html(page_.developerToken, page_.scriptUrl, page_.appBuild,
                                          QString::fromLatin1(pageSecret_), timeLeft),
                    {}};
        }
        return {200, "text/javascript; charset=utf-8", MusicSignInPage::script(), {}};
    }
    if (resource == "token" || resource == "cancel" || resource == "proof") {
        return answerPost(request, resource, outcome);
    }
    return {404, {}, {}, {}};
}

MusicSignInServer::Response MusicSignInServer::answerPost(const HttpRequestReader::Request& request,
                                                          const QByteArray& action,
                                                          std::optional<QString>& outcome) const
{
    if (request.method != "POST") {
        return {405, {}, {}, "Allow: POST\r\n"};
    }
    // Only the sign-in page itself may answer: a page of any other origin that learnt the address
    // is refused by the browser-set Origin header.
    if (request.headers.value("origin") != origin().toLatin1()) {
        return {403, {}, {}, {}};
    }
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // Proof needs no page secret: the page asks for it before it trusts the server with the
    // secret, and the answer gives away only an HMAC of the challenge.
    if (action == "proof") {
        return answerProof(body);
    }
    // A client outside a browser sets any Origin; the page's secret is what only the page has.
    if (!sameSecret(body.value(QLatin1String("pageSecret")).toString().toLatin1(), pageSecret_)) {
        return {403, {}, {}, {}};
    }
    if (action == "cancel") {
        // A cancel ends the sign-in with an empty token whatever its reason; read then records
        // that reason.
        outcome = QString();
        return {204, {}, {}, {}};
    }
    const QString token = body.value(QLatin1String("musicUserToken")).toString();
    // A token that MusicTokens does not accept gets 400 and leaves the sign-in running.
    if (!MusicTokens::isUsableToken(token)) {
        return {400, {}, {}, {}};
    }
    outcome = token;
    return {204, {}, {}, {}};
}

MusicSignInServer::Response MusicSignInServer::answerProof(const QJsonObject& body) const
{
    const QString challenge = body.value(QLatin1String("challenge")).toString();
    // The page sends 43 characters, the base64url of 32 random bytes, which lies within these
    // bounds.
    if (challenge.size() < 16 || challenge.size() > 256) {
        return {400, {}, {}, {}};
    }
    // The HMAC-SHA256 of proofPrefix followed by the challenge, keyed by the page secret and
    // base64url-encoded, which is what the script computes for itself.
    const QByteArray proof = base64Url(QMessageAuthenticationCode::hash(
        QByteArray(MusicSignInPage::proofPrefix) + challenge.toUtf8(), pageSecret_, QCryptographicHash::Sha256));
    return {200,
            "application/json",
            QJsonDocument(QJsonObject{{QStringLiteral("proof"), QString::fromLatin1(proof)}})
                .toJson(QJsonDocument::Compact),
            {}};
}

void MusicSignInServer::reply(QTcpSocket* socket, const Response& response)
{
    // Removing the connection first means read throws away any later data, neither timer drops it,
    // and it no longer counts toward either cap.
    connections_.erase(socket);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) +
                      "\r\nCache-Control: no-store\r\nPragma: no-cache\r\nX-Content-Type-Options: nosniff\r\n"
                      "Referrer-Policy: same-origin\r\nContent-Security-Policy: " +
                      MusicSignInPage::contentSecurityPolicy(page_.scriptUrl) + "\r\n";
    if (!response.contentType.isEmpty()) {
        head += "Content-Type: " + response.contentType + "\r\n";
    }
    head += response.extraHeaders;
    // An exact Content-Length with Connection: close ends the response here; each connection
    // carries one request.
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head + response.body);
    socket->flush();
    // disconnectFromHost closes once the pending write is out; the disconnected signal then drops
    // and deletes the socket.
    socket->disconnectFromHost();
}

void MusicSignInServer::finish(const QString& musicUserToken)
{
    // Only the first ending counts; a later token, cancel or timeout does nothing, and answer
    // replies 410 from then on.
    if (finished_) {
        return;
    }
    finished_ = true;
    timeLimit_.stop();
    // Closing the server refuses new connections; open ones stay until they are answered or
    // dropped.
    server_.close();
    emit finished(musicUserToken);
}

} // namespace qf
