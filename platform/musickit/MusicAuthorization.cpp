#include "platform/musickit/MusicAuthorization.h"

#include "platform/musickit/MusicSignInHandOff.h"
#include "platform/musickit/MusicSignInServer.h"
#include "platform/musickit/MusicTokens.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDesktopServices>
#include <QPointer>
#include <QSettings>

#include <memory>
#include <vector>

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
    // What the running sign-in shows, and who hears of it.
    MusicAuthorization::SignInProgress progress;
    std::vector<std::function<void(const MusicAuthorization::SignInProgress&)>> progressObservers;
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

void showProgress(const QString& notice)
{
    state().progress.notice = notice;
    // A copy: an observer may start or join a sign-in.
    const auto observers = state().progressObservers;
    for (const auto& observer : observers) {
        observer(state().progress);
    }
}

// Opens the browser at a private file that forwards it to the page, so that the page's address is
// on no command line; without one, no browser is opened. The file goes once the page has been
// fetched or the sign-in ends. Returns what the user should know, empty when nothing.
QString openBrowser(MusicSignInServer& server, const MusicAuthorization::SignIn& signIn)
{
    std::shared_ptr<MusicSignInHandOff> handOff;
    try {
        handOff = std::make_shared<MusicSignInHandOff>(server.pageUrl(), MusicSignInHandOff::defaultFolders());
    } catch (const MusicSignInHandOff::Error& error) {
        return QStringLiteral("Quillfern opened no browser for the sign-in, because its page could not be kept "
                              "where only you can read it: %1.")
            .arg(QString::fromStdString(error.what()));
    }
    const auto remove = [handOff] { handOff->remove(); };
    QObject::connect(&server, &MusicSignInServer::pageServed, &server, remove);
    QObject::connect(&server, &MusicSignInServer::finished, &server, remove);
    // A browser that does not appear leaves the page's address, which the user can open by hand.
    if (!signIn.openBrowser || !signIn.openBrowser(handOff->fileUrl())) {
        qWarning("No web browser could be opened for the Apple Music sign-in.");
    }
    return {};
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
        state().progressObservers.clear();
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
    QObject::connect(server, &MusicSignInServer::anotherUserRefused, server, [] {
        showProgress(QStringLiteral("Someone else on this computer tried to reach the sign-in and was turned away. "
                                    "Go on signing in in your browser."));
    });
    state().progress = {server->pageUrl(), openBrowser(*server, signIn)};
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

QCoro::Task<MusicAuthorization::Status>
MusicAuthorization::request(std::function<void(const SignInProgress&)> signInChanged)
{
    if (state().signingIn && state().server) {
        if (signInChanged) {
            signInChanged(state().progress);
            state().progressObservers.push_back(std::move(signInChanged));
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
    state().progressObservers.clear();
    if (signInChanged) {
        state().progressObservers.push_back(std::move(signInChanged));
    }
    MusicSignInServer* server = startSignIn(developerToken);
    if (!server) {
        co_return Status::denied;
    }
    showProgress(state().progress.notice);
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
