#include "platform/musickit/MusicSignInServer.h"

#include "platform/musickit/MusicSignInPage.h"
#include "platform/musickit/MusicTokens.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpSocket>

#include <array>

namespace qf {

namespace {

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
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Error";
    }
}

QByteArray randomSecret()
{
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), sizeof(words));
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Compares without stopping at the first difference, so response times tell nothing of the secret.
bool sameSecret(QByteArrayView given, const QByteArray& secret)
{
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
    : QObject(parent), page_(std::move(page)), secret_(randomSecret())
{
    server_.setMaxPendingConnections(maximumConnections);
    connect(&server_, &QTcpServer::newConnection, this, &MusicSignInServer::accept);
    timeLimit_.setSingleShot(true);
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
        if (readers_.size() >= static_cast<std::size_t>(maximumConnections)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        readers_.emplace(socket, HttpRequestReader(limits));
        // Qt's own buffer may not grow past what the reader would take anyway.
        socket->setReadBufferSize(limits.headerBytes + limits.bodyBytes);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        QTimer::singleShot(requestTimeLimit, socket, [this, socket] {
            if (readers_.contains(socket)) {
                drop(socket);
            }
        });
    }
}

void MusicSignInServer::drop(QTcpSocket* socket)
{
    readers_.erase(socket);
    socket->abort();
    socket->deleteLater();
}

void MusicSignInServer::read(QTcpSocket* socket)
{
    const auto found = readers_.find(socket);
    if (found == readers_.end()) {
        socket->readAll();
        return;
    }
    HttpRequestReader& reader = found->second;
    switch (reader.feed(socket->readAll())) {
    case HttpRequestReader::State::reading:
        return;
    case HttpRequestReader::State::failed:
        reply(socket, Response{reader.failureStatus(), {}, {}, {}});
        return;
    case HttpRequestReader::State::complete:
        break;
    }
    std::optional<QString> outcome;
    const Response response = answer(reader.request(), outcome);
    reply(socket, response);
    if (outcome) {
        finish(*outcome);
    }
}

MusicSignInServer::Response MusicSignInServer::answer(const HttpRequestReader::Request& request,
                                                      std::optional<QString>& outcome) const
{
    if (finished_) {
        return {410, {}, {}, {}};
    }
    // The target is /<secret>/<resource>.
    const QByteArray& target = request.target;
    const qsizetype secretEnd = 1 + secret_.size();
    if (target.size() <= secretEnd || !sameSecret(QByteArrayView(target).sliced(1, secret_.size()), secret_) ||
        target[secretEnd] != '/') {
        return {404, {}, {}, {}};
    }
    const QByteArray resource = target.mid(secretEnd + 1);
    if (resource.isEmpty() || resource == "signin.js") {
        if (request.method != "GET") {
            return {405, {}, {}, "Allow: GET\r\n"};
        }
        if (resource.isEmpty()) {
            return {200,
                    "text/html; charset=utf-8",
                    MusicSignInPage::html(page_.developerToken, page_.scriptUrl, page_.appBuild),
                    {}};
        }
        return {200, "text/javascript; charset=utf-8", MusicSignInPage::script(), {}};
    }
    if (resource == "token" || resource == "cancel") {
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
    if (action == "cancel") {
        outcome = QString();
        return {204, {}, {}, {}};
    }
    const QString token =
        QJsonDocument::fromJson(request.body).object().value(QLatin1String("musicUserToken")).toString();
    if (!MusicTokens::isUsableToken(token)) {
        return {400, {}, {}, {}};
    }
    outcome = token;
    return {204, {}, {}, {}};
}

void MusicSignInServer::reply(QTcpSocket* socket, const Response& response)
{
    readers_.erase(socket);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) +
                      "\r\nCache-Control: no-store\r\nPragma: no-cache\r\nX-Content-Type-Options: nosniff\r\n"
                      "Referrer-Policy: same-origin\r\nContent-Security-Policy: " +
                      MusicSignInPage::contentSecurityPolicy(page_.scriptUrl) + "\r\n";
    if (!response.contentType.isEmpty()) {
        head += "Content-Type: " + response.contentType + "\r\n";
    }
    head += response.extraHeaders;
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head + response.body);
    socket->flush();
    socket->disconnectFromHost();
}

void MusicSignInServer::finish(const QString& musicUserToken)
{
    if (finished_) {
        return;
    }
    finished_ = true;
    timeLimit_.stop();
    server_.close();
    emit finished(musicUserToken);
}

} // namespace qf
