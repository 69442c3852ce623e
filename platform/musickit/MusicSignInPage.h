#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace qf {

// The one page of the browser sign-in and its script. The page carries the developer token and
// loads MusicKit JS; the script configures MusicKit and, when the user presses the button "signin",
// asks it to authorize, then posts the music-user token it gets to "token" beside the page, or
// reports to "cancel" that MusicKit failed, the user gave up or left. The token is only ever in a
// request body, and no text of the page shows it.
struct MusicSignInPage {
    static QByteArray html(const QString& developerToken, const QUrl& scriptUrl, const QString& appBuild);
    static QByteArray script();
    // Scripts from the page's own origin and MusicKit's only; requests to those and the Apple Music
    // API only; nothing else, and no framing.
    static QByteArray contentSecurityPolicy(const QUrl& scriptUrl);
    // "scheme://host[:port]" of an http or https address.
    static QString origin(const QUrl& url);
};

} // namespace qf
