#include "platform/musickit/MusicAuthorization.h"

#include "platform/musickit/MusicSignInServer.h"
#include "platform/musickit/MusicTokens.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDesktopServices>
#include <QPointer>
#include <QSettings>

namespace qf {

namespace {

struct AuthorizationState {
    bool signInFailed = false;
    QString signInNotice;
    MusicAuthorization::SignIn signIn{[](const QUrl& url) { return QDesktopServices::openUrl(url); },
                                      std::chrono::minutes(5), std::nullopt};
    // The last sign-in's server, kept until the next one starts so that everyone awaiting its end
    // is resumed; whether it still runs, and what it ended with.
    QPointer<MusicSignInServer> server;
    bool signingIn = false;
    bool cancelled = false;
    MusicAuthorization::Status outcome = MusicAuthorization::Status::denied;
    std::function<void()> withdrawalObserver;
};

// Authorization runs on the main thread only.
AuthorizationState& state()
{
    static AuthorizationState shared;
    return shared;
}

std::optional<QUrl> scriptUrl(const MusicAuthorization::SignIn& signIn)
{
    QUrl url = signIn.scriptUrl.value_or(
        QSettings()
            .value(QStringLiteral("MusicKitScriptURL"), QString::fromLatin1(MusicAuthorization::documentedScriptUrl))
            .toUrl());
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) ||
        url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

// A sign-in that ended without a token, and why.
void failed(const QString& notice)
{
    state().signInFailed = true;
    state().signInNotice = notice;
}

// Why a sign-in ended without a token, as the user reads it.
QString endedWithoutToken(const MusicSignInServer& server)
{
    if (state().cancelled) {
        return QStringLiteral("The sign-in was cancelled, so Apple Music was not connected.");
    }
    const std::optional<MusicSignInPage::Failure> failure = server.pageFailure();
    if (!failure) {
        return QStringLiteral("The sign-in was not finished in time, so Quillfern stopped waiting for it.");
    }
    switch (*failure) {
    case MusicSignInPage::Failure::scriptNotLoaded:
        return QStringLiteral("Apple's sign-in script (MusicKit JS) could not be loaded in the browser: check the "
                              "internet connection, then connect again.");
    case MusicSignInPage::Failure::developerTokenRefused:
        return QStringLiteral("Apple Music did not accept Quillfern's developer token during the sign-in.");
    case MusicSignInPage::Failure::cancelled:
        return QStringLiteral("The sign-in was cancelled in the browser, so Apple Music was not connected.");
    case MusicSignInPage::Failure::left:
        break;
    }
    return QStringLiteral("The sign-in page was closed before Apple Music was connected.");
}

// Starts the sign-in: the server, the page in the browser and what is done with the page's answer.
// Returns the server, or none with the failure noted.
MusicSignInServer* startSignIn(const QString& developerToken)
{
    const MusicAuthorization::SignIn& signIn = state().signIn;
    const std::optional<QUrl> script = scriptUrl(signIn);
    if (!script) {
        failed(QStringLiteral("The MusicKitScriptURL setting is not an http or https address."));
        return nullptr;
    }
    if (state().server) {
        state().server->deleteLater();
    }
    auto* server = new MusicSignInServer({developerToken, *script, QCoreApplication::applicationVersion()},
                                         QCoreApplication::instance());
    // Connected before anyone awaits the end, so the token is stored before they resume.
    QObject::connect(server, &MusicSignInServer::finished, server, [server](const QString& token) {
        state().signingIn = false;
        state().outcome = MusicAuthorization::Status::denied;
        if (server->pageOpenedTwice()) {
            failed(QStringLiteral("The Apple Music sign-in page was opened a second time, perhaps by someone else on "
                                  "this computer, so the sign-in was stopped. Connect again to start a new one."));
            return;
        }
        if (token.isEmpty()) {
            failed(endedWithoutToken(*server));
            return;
        }
        try {
            MusicTokens::storeMusicUserToken(token);
            state().signInFailed = false;
            state().signInNotice.clear();
            state().outcome = MusicAuthorization::Status::authorized;
        } catch (const MusicTokens::StoreError& error) {
            failed(QStringLiteral("The Apple Music sign-in could not be kept: %1")
                       .arg(QString::fromStdString(error.what())));
        }
    });
    if (!server->listen(signIn.timeLimit)) {
        delete server;
        failed(QStringLiteral("The Apple Music sign-in could not start: no local port was free."));
        return nullptr;
    }
    state().server = server;
    state().signingIn = true;
    state().cancelled = false;
    // A browser that does not appear leaves the page's address, which the user can open by hand.
    if (!signIn.openBrowser || !signIn.openBrowser(server->pageUrl())) {
        qWarning("No web browser could be opened for the Apple Music sign-in.");
    }
    return server;
}

} // namespace

void MusicAuthorization::setSignIn(SignIn signIn)
{
    state().signIn = std::move(signIn);
}

MusicAuthorization::Status MusicAuthorization::currentStatus()
{
    if (MusicTokens::current()) {
        return Status::authorized;
    }
    if (MusicTokens::availableDeveloperToken().isEmpty()) {
        return Status::restricted;
    }
    return state().signInFailed ? Status::denied : Status::notDetermined;
}

QCoro::Task<MusicAuthorization::Status> MusicAuthorization::request(std::function<void(const QUrl&)> signInStarted)
{
    if (state().signingIn && state().server) {
        if (signInStarted) {
            signInStarted(state().server->pageUrl());
        }
        co_await qCoro(state().server.data(), &MusicSignInServer::finished);
        co_return state().outcome;
    }
    state().signInNotice.clear();
    // A music-user token Apple Music refused stays out, also one the environment sets.
    if (MusicTokens::reread()) {
        state().signInFailed = false;
        co_return Status::authorized;
    }
    const QString developerToken = MusicTokens::availableDeveloperToken();
    if (developerToken.isEmpty()) {
        co_return Status::restricted;
    }
    // A tokens file that was refused is left for its owner to mend; its reason is the notice.
    if (MusicTokens::fileRefused()) {
        state().signInFailed = true;
        co_return Status::denied;
    }
    MusicSignInServer* server = startSignIn(developerToken);
    if (!server) {
        co_return Status::denied;
    }
    if (signInStarted) {
        signInStarted(server->pageUrl());
    }
    co_await qCoro(server, &MusicSignInServer::finished);
    co_return state().outcome;
}

void MusicAuthorization::cancel()
{
    if (state().signingIn && state().server) {
        state().cancelled = true;
        state().server->cancel();
    }
}

void MusicAuthorization::disconnect()
{
    cancel();
    MusicTokens::removeMusicUserToken();
    state().signInFailed = false;
    state().signInNotice = QStringLiteral("Apple Music was disconnected, and Quillfern no longer keeps your sign-in. "
                                          "Connect Apple Music to sign in again.");
}

void MusicAuthorization::signInWithdrawn(const QString& musicUserToken, int httpStatus)
{
    if (!MusicTokens::withdrawMusicUserToken(musicUserToken)) {
        return;
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        return;
    }
    QMetaObject::invokeMethod(
        application,
        [httpStatus] {
            state().signInFailed = false;
            state().signInNotice = QStringLiteral("Apple Music no longer accepts your sign-in (HTTP %1). Connect "
                                                  "Apple Music to sign in again.")
                                       .arg(httpStatus);
            if (state().withdrawalObserver) {
                state().withdrawalObserver();
            }
        },
        Qt::QueuedConnection);
}

void MusicAuthorization::observeWithdrawal(std::function<void()> observer)
{
    state().withdrawalObserver = std::move(observer);
}

QString MusicAuthorization::refusalNotice()
{
    return state().signInNotice.isEmpty() ? MusicTokens::refusalNotice() : state().signInNotice;
}

} // namespace qf
