#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace qf {

// Access to Apple Music is the presence of both tokens. Without a developer token access is
// restricted; with one, asking for access signs the user in through the browser with MusicKit JS,
// which hands over the music-user token.
struct MusicAuthorization {
    enum class Status { notDetermined, denied, restricted, authorized };

    // How the browser sign-in runs; tests replace the browser and the time limit.
    struct SignIn {
        // Opens the user's browser at a file that forwards it to the sign-in page (the page's own
        // address would be on the browser's command line for every local user to read); false when
        // no browser could be opened.
        std::function<bool(const QUrl&)> openBrowser;
        std::chrono::milliseconds timeLimit{std::chrono::minutes(5)};
        // MusicKit JS; none reads the "MusicKitScriptURL" setting, whose default is Apple's address.
        std::optional<QUrl> scriptUrl;
    };

    // What the window shows while a browser sign-in runs: the page's address, for opening by hand,
    // and what the user should know of the sign-in, empty when nothing.
    struct SignInProgress {
        QUrl pageUrl;
        QString notice;

        bool operator==(const SignInProgress&) const = default;
    };

    static constexpr const char* documentedScriptUrl = "https://js-cdn.music.apple.com/musickit/v3/musickit.js";

    // Authorized with both tokens; restricted without a developer token; otherwise denied once a
    // sign-in in this process ended without a token, else not determined.
    static Status currentStatus();
    // Reads the tokens again: both present give authorized, no developer token restricted. With a
    // developer token only, runs the browser sign-in (joining one that already runs) and answers
    // authorized once the page's token is stored, denied when the user gives up, leaves the page,
    // cancels, the time runs out or the token cannot be stored. signInChanged hears the sign-in's
    // progress once it runs, also when no browser could be opened for it, and again whenever its
    // notice changes.
    static QCoro::Task<Status> request(std::function<void(const SignInProgress&)> signInChanged = {});
    // Ends the browser sign-in that runs; its requests answer denied at once.
    static void cancel();
    // Forgets the music-user token in use (the developer token stays): not determined from now on.
    static void disconnect();
    // Apple Music refused this music-user token: it is withdrawn and, on the main thread, the
    // observer hears that the authorization changed. Any thread; a token already withdrawn is
    // not reported again.
    static void signInWithdrawn(const QString& musicUserToken, int httpStatus);
    // Who hears of a withdrawn sign-in; one observer.
    static void observeWithdrawal(std::function<void()> observer);

    // Why the last answer was not authorized, as the user reads it; empty when authorized.
    static QString refusalNotice();

    // Replaces how the sign-in runs; the default opens the desktop's browser (QDesktopServices).
    static void setSignIn(SignIn signIn);
};

} // namespace qf
