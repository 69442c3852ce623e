/*
 * Runs update checks against a release feed and hands each outcome to a presenter. startUpdater
 * starts once: it checks quietly at once and arms a daily timer, while checkForUpdates checks on
 * request. Each check fetches the feed through a reply bounded in size and time. When it finishes,
 * the check either reports a failure or asks UpdateFeed whether the feed names a release newer
 * than the running version. Quiet checks report only an available release, and requested checks
 * report every outcome.
 */
#include "app/shell/UpdateController.h"

#include "app/shell/BuildConfig.h"
#include "platform/network/BoundedReply.h"

#include <QMessageBox>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>
#include <utility>

namespace qf {
namespace {

using namespace std::chrono_literals;

// Upper bound on the feed body given to BoundedReply: 4 × 1024 × 1024 bytes, that is 4 MiB.
constexpr qint64 maximumFeedBytes = 4 * 1024 * 1024;

// Not modal: the answer must not stop the event loop the player runs on.
void showMessage(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

// Picks the reason shown to the user in this order: the size cap, then the overall time limit,
// then the network reply's own error text.
QString failure(const BoundedReply& feed)
{
    if (feed.isTooLarge()) {
        return QStringLiteral("The update feed is too large.");
    }
    if (feed.isTimedOut()) {
        return QStringLiteral("The update feed did not arrive in time.");
    }
    return feed.reply()->errorString();
}

} // namespace

UpdateController::UpdateController(QUrl feed, QString runningVersion, Presenter present, QObject* parent,
                                   std::chrono::milliseconds timeLimit)
    : QObject(parent), feed_(std::move(feed)), runningVersion_(std::move(runningVersion)), present_(std::move(present)),
      timeLimit_(timeLimit)
{
    // The timer fires only after startUpdater starts it, and each timeout runs a quiet check.
    daily_.setInterval(24h);
    connect(&daily_, &QTimer::timeout, this, [this] { check(false); });
}

void UpdateController::startUpdater()
{
    // A second start must not add a second immediate check or restart the daily timer.
    if (started_) {
        return;
    }
    started_ = true;
    // Without a feed the updater counts as started but stays idle, so later calls return at the
    // check above.
    if (feed_.isEmpty()) {
        return;
    }
    check(false);
    daily_.start();
}

void UpdateController::checkForUpdates()
{
    check(true);
}

void UpdateController::check(bool userAsked)
{
    if (feed_.isEmpty()) {
        if (userAsked) {
            present_({Outcome::Kind::notConfigured, {}, {}});
        }
        return;
    }
    QNetworkRequest request(feed_);
    // Aborts a transfer that sends no data for 15 seconds; the BoundedReply time limit caps the
    // download as a whole.
    request.setTransferTimeout(15000);
    // Follows a redirect only when it does not lead from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Shared so that the lambda below keeps the bounded reply alive until the finished handler
    // runs.
    auto body = std::make_shared<BoundedReply>(network_.get(request), maximumFeedBytes, timeLimit_);
    QNetworkReply* reply = body->reply();
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, userAsked]() mutable {
        // The reply goes once this handler ends.
        const std::shared_ptr<BoundedReply> ended = std::exchange(body, nullptr);
        if (reply->error() != QNetworkReply::NoError) {
            if (userAsked) {
                present_({Outcome::Kind::failed, {}, failure(*ended)});
            }
            return;
        }
        // A feed that parses but names nothing newer stays silent on quiet checks.
        if (const std::optional<UpdateFeed::Release> release = UpdateFeed::update(ended->takeBody(), runningVersion_)) {
            present_({Outcome::Kind::available, *release, {}});
        } else if (userAsked) {
            present_({Outcome::Kind::upToDate, {}, {}});
        }
    });
}

QUrl UpdateController::configuredFeed()
{
    return QUrl(QString::fromUtf8(buildConfig::updateFeedUrl));
}

UpdateController::Presenter UpdateController::dialogPresenter()
{
    return [](const Outcome& outcome) {
        switch (outcome.kind) {
        case Outcome::Kind::notConfigured:
            showMessage(QMessageBox::Information, QStringLiteral("Check for Updates"),
                        QStringLiteral("This build of Quillfern has no update feed. Your system's package manager "
                                       "keeps it up to date."));
            break;
        case Outcome::Kind::upToDate:
            showMessage(QMessageBox::Information, QStringLiteral("Check for Updates"),
                        QStringLiteral("Quillfern is up to date."));
            break;
        case Outcome::Kind::available: {
            QString text = QStringLiteral("Quillfern %1 is available.").arg(outcome.release.version.toString());
            if (!outcome.release.link.isEmpty()) {
                text += QStringLiteral("\n\n") + outcome.release.link.toDisplayString();
            }
            showMessage(QMessageBox::Information, QStringLiteral("Update Available"), text);
            break;
        }
        case Outcome::Kind::failed:
            showMessage(QMessageBox::Warning, QStringLiteral("Check for Updates"),
                        QStringLiteral("Could not check for updates. ") + outcome.error);
            break;
        }
    };
}

} // namespace qf
