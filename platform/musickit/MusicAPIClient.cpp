/*
 * Builds request URLs under one API root and sends them with the account's tokens through a small
 * pool of network access managers. url, pageLink and segment shape addresses, and isUnderRoot is
 * the single check every address passes before it is used. send retries a 429 once; sendOnce
 * checks the target, attaches tokens and decides whether a refusal withdraws the sign-in; transfer
 * does the bounded network exchange and sorts its failures into error kinds. getObject turns a
 * status into an error or a JSON object, getByIDs asks for ids in groups, and the storefront is
 * cached in storefront_ after its first read.
 */
#include "platform/musickit/MusicAPIClient.h"

#include "platform/musickit/MusicAuthorization.h"
#include "platform/musickit/MusicKitError.h"
#include "platform/musickit/MusicTokens.h"
#include "platform/network/BoundedReply.h"
#include "platform/network/PlainOrigin.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkReply>

#include <algorithm>

namespace qf {

namespace {

constexpr int notFound = 404;
constexpr int tooManyRequests = 429;

// For example 429 gives "HTTP 429", the form the error messages quote.
QString statusText(int status)
{
    return QStringLiteral("HTTP %1").arg(status);
}

// A Retry-After value: seconds, or the date to try again at; none when it is neither.
std::optional<std::chrono::milliseconds> retryDelay(const QByteArray& value, const QDateTime& now)
{
    const QByteArray trimmed = value.trimmed();
    bool digits = false;
    // At most nine characters, so the number stays below a billion seconds; longer text is tried
    // as a date instead. " 120 " gives 120 seconds.
    const qint64 seconds = trimmed.size() <= 9 ? trimmed.toLongLong(&digits) : 0;
    // A negative count such as "-5" is not a delay; it falls through to the date reading, which
    // then fails and gives none.
    if (digits && seconds >= 0) {
        return std::chrono::seconds(seconds);
    }
    // An HTTP date names its zone "GMT", which Qt's RFC 2822 reading wants as an offset.
    QString text = QString::fromLatin1(trimmed);
    // Chopping three characters keeps the space, so the text ends in " +0000".
    if (text.endsWith(QLatin1String(" GMT"))) {
        text.chop(3);
        text += QLatin1String("+0000");
    }
    const QDateTime date = QDateTime::fromString(text, Qt::RFC2822Date);
    if (!date.isValid()) {
        return std::nullopt;
    }
    // A date already past gives zero, so the request is sent again at once.
    return std::chrono::milliseconds(std::max<qint64>(0, now.msecsTo(date)));
}

} // namespace

std::optional<QUrl> MusicAPIClient::defaultBaseURL()
{
    const QString override = qEnvironmentVariable("QUILLFERN_API_BASE_URL");
    if (override.isEmpty()) {
        return QUrl(QStringLiteral("https://api.music.apple.com"));
    }
    // Strict reading refuses a malformed override instead of quietly repairing it.
    QUrl url(override, QUrl::StrictMode);
    if (!isPlainOrigin(url)) {
        qWarning("QUILLFERN_API_BASE_URL is not an http or https origin; Apple Music requests will fail.");
        return std::nullopt;
    }
    // The origin's path is dropped: url() sets the whole path of each request.
    url.setPath(QString());
    return url;
}

MusicAPIClient::MusicAPIClient(std::optional<QUrl> baseURL) : MusicAPIClient(std::move(baseURL), Limits{}) {}

MusicAPIClient::MusicAPIClient(std::optional<QUrl> baseURL, Limits limits)
    : baseURL_(std::move(baseURL)), limits_(limits), pageSlots_(limits.pagesInFlight)
{
    // Rounds up: 16 pages in flight over 6 connections each gives (16 + 5) / 6 = 3 managers; zero
    // or a negative count still gives one.
    const int managers = std::max(1, (limits_.pagesInFlight + connectionsPerManager - 1) / connectionsPerManager);
    for (int index = 0; index < managers; ++index) {
        auto network = std::make_unique<QNetworkAccessManager>();
        // Redirects and cookies are never handled by the manager, so nothing it receives can send
        // a later request elsewhere.
        network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        network->setCookieJar(nullptr);
        managers_.push_back(Manager{std::move(network), 0});
    }
}

QUrl MusicAPIClient::url(const QString& path, const QUrlQuery& query) const
{
    if (!baseURL_) {
        throw MusicKitError(MusicKitError::Kind::badURL, QStringLiteral("The Apple Music address is not valid."));
    }
    QUrl result = *baseURL_;
    // Paths arrive with their ids already percent-encoded.
    result.setPath(path, QUrl::TolerantMode);
    if (!query.isEmpty()) {
        result.setQuery(query);
    }
    // A query or path that leaves /v1/ after all is refused here, before any request is built from
    // it.
    if (!isUnderRoot(result)) {
        throw MusicKitError(MusicKitError::Kind::badURL,
                            QStringLiteral("That Apple Music request could not be built."));
    }
    return result;
}

bool MusicAPIClient::isUnderRoot(const QUrl& url) const
{
    if (!baseURL_ || !url.isValid()) {
        return false;
    }
    // Normalizing resolves "." and ".." first, so "/v1/../x" is judged as "/x" and fails the /v1/
    // test.
    const QUrl normalized = url.adjusted(QUrl::NormalizePathSegments);
    const int defaultPort = baseURL_->scheme() == QLatin1String("https") ? 443 : 80;
    // A URL with user info is refused even on the right host.
    return normalized.scheme() == baseURL_->scheme() &&
           normalized.host().compare(baseURL_->host(), Qt::CaseInsensitive) == 0 &&
           normalized.port(defaultPort) == baseURL_->port(defaultPort) && normalized.userInfo().isEmpty() &&
           normalized.path(QUrl::FullyEncoded).startsWith(QLatin1String("/v1/")) &&
           !normalized.path(QUrl::FullyEncoded).contains(QLatin1String("/../"));
}

QUrl MusicAPIClient::pageLink(const QString& next) const
{
    const QUrl relative(next, QUrl::StrictMode);
    // A relative link resolves onto the root's host; an absolute one keeps its own and must then
    // match the root. An unreadable link becomes an empty URL, which isUnderRoot refuses.
    const QUrl resolved = baseURL_ && relative.isValid() ? baseURL_->resolved(relative) : QUrl();
    if (!isUnderRoot(resolved)) {
        throw MusicKitError(MusicKitError::Kind::badURL,
                            QStringLiteral("Apple Music sent a page link that leads outside its API."));
    }
    return resolved;
}

QString MusicAPIClient::segment(const MusicItemID& id)
{
    // An empty id would leave an empty segment, and "." or ".." would move the path once
    // normalized.
    if (id.rawValue.isEmpty() || id.rawValue == QLatin1String(".") || id.rawValue == QLatin1String("..")) {
        throw MusicKitError(MusicKitError::Kind::badURL, QStringLiteral("That Apple Music item has no usable id."));
    }
    // Every character but letters, digits and "-._~" is encoded, so "a/b?c" cannot add a segment
    // or a query.
    return QString::fromLatin1(QUrl::toPercentEncoding(id.rawValue));
}

QUrlQuery MusicAPIClient::query(std::initializer_list<std::pair<QString, QString>> items)
{
    QStringList parts;
    for (const auto& [key, value] : items) {
        // Only values are encoded: ("filter", "a+b&c") gives "filter=a%2Bb%26c", where "+" would
        // otherwise read as a space and "&" as a new item.
        parts.append(key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    return QUrlQuery(parts.join(QLatin1Char('&')));
}

QCoro::Task<MusicDataResponse> MusicAPIClient::send(QNetworkRequest request, QByteArray method, QByteArray body)
{
    const Attempt first = co_await sendOnce(request, method, body);
    // Any answer other than a 429 with a usable Retry-After is returned as it is.
    if (first.response.statusCode != tooManyRequests || !first.retryAfter) {
        co_return first.response;
    }
    // Asked to slow down: once, after the time the server gives, within reason.
    co_await QCoro::sleepFor(std::min(*first.retryAfter, limits_.maximumRetryWait));
    // The second answer is returned whatever it is, even another 429.
    const Attempt second = co_await sendOnce(request, method, body);
    co_return second.response;
}

QCoro::Task<MusicAPIClient::Attempt> MusicAPIClient::sendOnce(QNetworkRequest request, QByteArray method,
                                                              QByteArray body)
{
    const QUrl target = request.url();
    // Checked before the tokens are added, so they are never attached to a request for another
    // host.
    if (!isUnderRoot(target)) {
        throw MusicKitError(MusicKitError::Kind::badURL,
                            QStringLiteral("That request does not go to the Apple Music API, so it was not sent."));
    }
    const std::optional<MusicTokens> tokens = MusicTokens::current();
    if (!tokens) {
        const QString notice = MusicTokens::refusalNotice();
        // The notice from MusicTokens, when it has one, explains why there are no tokens.
        throw MusicKitError(MusicKitError::Kind::notAuthorized,
                            notice.isEmpty() ? QStringLiteral("Apple Music is not connected: no tokens were found.")
                                             : notice);
    }
    request.setRawHeader("Authorization", "Bearer " + tokens->developerToken.toLatin1());
    request.setRawHeader("Music-User-Token", tokens->musicUserToken.toLatin1());
    // Tasks are named before they are awaited: GCC 12 destroys temporaries inside a co_await
    // expression twice.
    QCoro::Task<Attempt> sending = transfer(std::move(request), std::move(method), std::move(body));
    Attempt attempt = co_await std::move(sending);
    const int code = attempt.response.statusCode;
    bool withdrawn = false;
    // Only resources of the account itself are probed; a refusal elsewhere is passed on as a
    // status for the caller to judge.
    if ((code == 401 || code == 403) && target.path().startsWith(QLatin1String("/v1/me/"))) {
        // The probe carries the developer token alone: if it is accepted, the music-user token is
        // what the server refused.
        QCoro::Task<bool> probe = acceptsDeveloperToken(tokens->developerToken);
        withdrawn = co_await std::move(probe);
    }
    // Otherwise the 401 or 403 is returned, and getObject reports it as refused tokens without
    // touching the sign-in.
    if (withdrawn) {
        // Only the music-user token was refused: Apple Music withdrew the sign-in.
        MusicAuthorization::signInWithdrawn(tokens->musicUserToken, code);
        throw MusicKitError(MusicKitError::Kind::notAuthorized,
                            QStringLiteral("Apple Music no longer accepts your sign-in (%1).").arg(statusText(code)),
                            code);
    }
    co_return attempt;
}

QCoro::Task<bool> MusicAPIClient::acceptsDeveloperToken(QString developerToken)
{
    // Goes through transfer directly, so the probe neither carries the music-user token nor
    // triggers a probe of its own.
    QNetworkRequest probe(url(QStringLiteral("/v1/storefronts/us")));
    probe.setRawHeader("Authorization", "Bearer " + developerToken.toLatin1());
    try {
        QCoro::Task<Attempt> sending = transfer(std::move(probe), QByteArrayLiteral("GET"), QByteArray());
        const Attempt answer = co_await std::move(sending);
        co_return answer.response.statusCode != 401 && answer.response.statusCode != 403;
    } catch (const MusicKitError&) {
        co_return false;
    }
}

QCoro::Task<MusicAPIClient::Attempt> MusicAPIClient::transfer(QNetworkRequest request, QByteArray method,
                                                              QByteArray body)
{
    const QUrl target = request.url();
    // Set on the request too, so redirects and cookies stay off whatever the manager's own
    // defaults.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    // The limit is in milliseconds: 60000 gives a minute.
    request.setTransferTimeout(static_cast<int>(limits_.timeout.count()));

    // The first manager with the fewest requests in flight; the count is lowered once this reply
    // is done.
    Manager& manager = *std::min_element(managers_.begin(), managers_.end(),
                                         [](const Manager& a, const Manager& b) { return a.inFlight < b.inFlight; });
    ++manager.inFlight;
    // The body is taken as it arrives and counted, so that the cap holds whether or not the reply
    // states its length; the whole reply has the same time as its silences. A request without a
    // body is sent without one: then Qt starts it at once, and the reply's bounded read buffer
    // reaches the network thread before any of the answer does.
    QNetworkReply* sent = body.isEmpty() ? manager.network->sendCustomRequest(request, method)
                                         : manager.network->sendCustomRequest(request, method, body);
    BoundedReply reply(sent, limits_.maximumReplyBytes, limits_.timeout);
    QNetworkReply* raw = reply.reply();
    // A reply that has already finished is not awaited.
    if (!raw->isFinished()) {
        co_await raw;
    }
    --manager.inFlight;

    // The size is checked first, so an oversized reply is malformed whatever its status.
    if (reply.isTooLarge()) {
        throw MusicKitError::malformed(QStringLiteral("it is too large"));
    }
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A cancelled reply that never got a status is taken as a timeout.
    if (reply.isTimedOut() || raw->error() == QNetworkReply::TimeoutError ||
        (raw->error() == QNetworkReply::OperationCanceledError && !status.isValid())) {
        throw MusicKitError(MusicKitError::Kind::timeout, QStringLiteral("Apple Music did not answer in time."));
    }
    // No status at all means no HTTP answer arrived.
    if (!status.isValid()) {
        throw MusicKitError(MusicKitError::Kind::network, QStringLiteral("Apple Music could not be reached."));
    }
    const int code = status.toInt();
    // Any 3xx is an error, since redirects are never followed.
    if (code >= 300 && code <= 399) {
        throw MusicKitError(
            MusicKitError::Kind::redirect,
            QStringLiteral("Apple Music answered with a redirect (%1), which is not followed.").arg(statusText(code)),
            code);
    }
    // An error with a non-2xx status, such as a 404, is not raised here: the status is returned
    // for the caller to read.
    if (raw->error() != QNetworkReply::NoError && code >= 200 && code <= 299) {
        // The status arrived but the body broke off.
        throw MusicKitError(MusicKitError::Kind::network, QStringLiteral("The connection to Apple Music broke off."));
    }
    QByteArray data = reply.takeBody();
    // Checked again after taking the body, in case the limit was crossed while it was read.
    if (reply.isTooLarge()) {
        throw MusicKitError::malformed(QStringLiteral("it is too large"));
    }
    std::optional<std::chrono::milliseconds> retryAfter;
    if (raw->hasRawHeader("Retry-After")) {
        // Measured from now in UTC; a value that reads as neither seconds nor a date gives none,
        // and send then does not retry.
        retryAfter = retryDelay(raw->rawHeader("Retry-After"), QDateTime::currentDateTimeUtc());
    }
    // The URL is the one asked, not any address the reply may name.
    co_return Attempt{MusicDataResponse{std::move(data), code, target}, retryAfter};
}

QCoro::Task<std::optional<QJsonObject>> MusicAPIClient::getObject(QUrl url, bool notFoundIsNone)
{
    const MusicDataResponse response = co_await send(QNetworkRequest(url));
    const int code = response.statusCode;
    // The order matters: a 404 becomes none only when asked for, and otherwise falls to the HTTP
    // error below with its code.
    if (code == notFound && notFoundIsNone) {
        co_return std::nullopt;
    }
    // Refused tokens get their own kind, apart from other HTTP errors.
    if (code == 401 || code == 403) {
        throw MusicKitError(MusicKitError::Kind::notAuthorized,
                            QStringLiteral("Apple Music refused the tokens (%1).").arg(statusText(code)), code);
    }
    if (code < 200 || code > 299) {
        throw MusicKitError(MusicKitError::Kind::http,
                            QStringLiteral("Apple Music answered with an error (%1).").arg(statusText(code)), code);
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(response.data, &error);
    // An empty or truncated body is a parse error here too.
    if (error.error != QJsonParseError::NoError) {
        throw MusicKitError::malformed(QStringLiteral("not JSON"));
    }
    if (!document.isObject()) {
        throw MusicKitError::malformed(QStringLiteral("not a JSON object"));
    }
    co_return document.object();
}

QCoro::Task<QJsonArray> MusicAPIClient::getByIDs(QString path, std::vector<MusicItemID> ids, std::size_t idsPerRequest)
{
    QJsonArray result;
    // 250 ids at 100 a request give three requests of 100, 100 and 50 ids, in the order given.
    for (std::size_t start = 0; start < ids.size(); start += idsPerRequest) {
        QStringList group;
        for (std::size_t index = start; index < std::min(ids.size(), start + idsPerRequest); ++index) {
            // Each id is encoded alone, so a comma inside it becomes "%2C" and cannot split it.
            group.append(QString::fromLatin1(QUrl::toPercentEncoding(ids[index].rawValue)));
        }
        // Commas inside an id are encoded, so only the separators stay literal.
        // Named before the await: GCC 12 destroys temporaries of an awaited call twice.
        const QUrl address = url(path, QUrlQuery(QLatin1String("ids=") + group.join(QLatin1Char(','))));
        const std::optional<QJsonObject> object = co_await getObject(address, true);
        // A group the server answers with 404 adds nothing and the next group is still asked.
        if (!object) {
            continue;
        }
        const QJsonValue data = object->value(QLatin1String("data"));
        // A missing "data" adds nothing; one of another type fails the read.
        if (!data.isUndefined() && !data.isArray()) {
            throw MusicKitError::malformed(QStringLiteral("\"data\" is not a list"));
        }
        for (const QJsonValue& item : data.toArray()) {
            result.append(item);
        }
    }
    co_return result;
}

QCoro::Task<QString> MusicAPIClient::storefront()
{
    // Set by fetchStorefront, so only the first call asks the server.
    if (storefront_) {
        // A copy: QCoro moves from a non-const lvalue that is co_returned.
        co_return QString(*storefront_);
    }
    // fetchStorefront() keeps what it read.
    const QString code = co_await fetchStorefront();
    co_return code;
}

QCoro::Task<QString> MusicAPIClient::fetchStorefront()
{
    const QUrl storefrontURL = url(QStringLiteral("/v1/me/storefront"));
    // Without notFoundIsNone, getObject either throws or returns an object, so the dereference
    // below holds.
    const std::optional<QJsonObject> object = co_await getObject(storefrontURL);
    // Missing pieces read as undefined values, which the check below rejects.
    const QJsonValue id = object->value(QLatin1String("data")).toArray().first().toObject().value(QLatin1String("id"));
    if (!id.isString() || id.toString().isEmpty()) {
        throw MusicKitError::malformed(QStringLiteral("the storefront has no id"));
    }
    // Kept so that storefront() answers from here afterwards.
    storefront_ = id.toString();
    co_return QString(*storefront_);
}

} // namespace qf
