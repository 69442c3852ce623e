/*
 * Downloads one artwork URL for the self-test and turns the result into an outcome text. A non-web
 * URL fails at once. Otherwise the request goes through BoundedReply with the loader's byte cap
 * and the deadline. Once the reply finishes, the timeout and size bounds are checked before any
 * answer is reported.
 */
#include "app/diagnostics/ArtworkFetch.h"

#include "app/data/ArtworkLoader.h"
#include "app/diagnostics/ArtworkSample.h"
#include "platform/network/BoundedReply.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <qcoro/qcoronetworkreply.h>

namespace qf {

QCoro::Task<std::string> ArtworkFetch::outcome(QNetworkAccessManager& network, QUrl url,
                                               std::chrono::milliseconds deadline)
{
    if (!ArtworkSample::isFetchable(url)) {
        co_return ArtworkSample::failureOutcome(QStringLiteral("unsupported URL"));
    }
    QNetworkRequest request(url);
    // The deadline bounds the transfer twice: once here as Qt's transfer timeout, and again in
    // BoundedReply together with the loader's byte cap.
    request.setTransferTimeout(static_cast<int>(deadline.count()));
    BoundedReply body(network.get(request), ArtworkLoader::maximumDownloadBytes, deadline);
    QNetworkReply* reply = body.reply();
    // Named before the await, as every temporary with a destructor: GCC 12 destroys those twice.
    auto awaitedReply = qCoro(reply);
    co_await awaitedReply.waitForFinished();
    // A valid HTTP status means the server answered. Only then is the collected body taken. A
    // reply without a status falls through to the reply's own error text.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const QByteArray data = answered ? body.takeBody() : QByteArray();
    // A body cut off at a bound had a status too: the bounds come first.
    if (body.isTimedOut()) {
        co_return ArtworkSample::failureOutcome(
            QStringLiteral("the download did not end within %1 s").arg(static_cast<double>(deadline.count()) / 1000));
    }
    if (body.isTooLarge()) {
        co_return ArtworkSample::failureOutcome(
            QStringLiteral("the body is larger than %1 MB").arg(ArtworkLoader::maximumDownloadBytes / (1024 * 1024)));
    }
    if (answered) {
        co_return ArtworkSample::bodyOutcome(data);
    }
    co_return ArtworkSample::failureOutcome(reply->errorString());
}

} // namespace qf
