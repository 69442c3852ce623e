#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace qf {

// The one page of the browser sign-in and its script. The page carries the developer token and
// loads MusicKit JS; the script configures MusicKit and, when the user presses the button "signin",
// asks it to authorize, then posts the music-user token it gets to "token" beside the page, or
// reports to "cancel" that MusicKit failed, the user gave up or left, and why; the page shows the
// user the same reason. Both posts carry the page secret; before the token, the script has "proof"
// answer a fresh challenge with the HMAC-SHA256, keyed by the page secret, of proofPrefix and the
// challenge, and posts only when it matches. Once timeLeft milliseconds have passed it posts
// nothing. The token and the page secret are only ever in request bodies, and no text of the page
// shows them.
struct MusicSignInPage {
    static constexpr const char* proofPrefix = "quillfern sign-in proof:";
    // Why the page ended the sign-in without a token, as its "cancel" post names it.
    enum class Failure { scriptNotLoaded, developerTokenRefused, cancelled, left };
    // None for a body that names no known reason.
    static std::optional<Failure> failureOf(const QByteArray& cancelBody);

    static QByteArray html(const QString& developerToken, const QUrl& scriptUrl, const QString& appBuild,
                           const QString& pageSecret, int timeLeft);
    static QByteArray script();
    // Scripts from the page's own origin and MusicKit's only; requests to those and the Apple Music
    // API only; nothing else, and no framing.
    static QByteArray contentSecurityPolicy(const QUrl& scriptUrl);
    // "scheme://host[:port]" of an http or https address.
    static QString origin(const QUrl& url);
};

} // namespace qf
