/*
 * Builds the browser sign-in page, its script and the policy header sent with them. The server
 * serves html at the page address and script at signin.js, and reads each cancel body with
 * failureOf. The page keeps its settings in meta tags that the script looks up by name, so a tag
 * renamed in html must also be renamed in the script. Values go in by text substitution:
 * QString::arg markers in html, and %PROOF_PREFIX% in the script, which must end up as the same
 * prefix the server's proof check uses.
 */
#include "platform/musickit/MusicSignInPage.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace qf {

namespace {

// MusicKit JS reaches the API for the signed-in user's storefront once it has the token.
const QString appleMusicApiOrigin = QStringLiteral("https://api.music.apple.com");

// Runs as signin.js before MusicKit JS, so its musickitloaded listener is in place when MusicKit
// announces itself. The flag answered lets only one of giveUp or a received token settle the
// outcome, so a pagehide after a token posts no cancel. Before posting the token, it sends a fresh
// challenge of 32 random bytes to proof and compares the answer with its own HMAC. The deadline is
// checked again after that round trip, since the proof takes time. Every fetch path is relative,
// so "token" resolves beside the page under its secret path.
const char* const signInScript = R"js("use strict";
(function () {
  let answered = false;

  function show(text) {
    document.getElementById("status").textContent = text;
  }

  function setting(name) {
    return document.querySelector('meta[name="' + name + '"]').content;
  }

  const pageSecret = setting("quillfern-page-secret");
  // Past it Quillfern has stopped listening, and whoever holds the port now is someone else.
  const deadline = Date.now() + Number(setting("quillfern-time-left"));

  function timeIsUp() {
    return !(Date.now() < deadline);
  }

  function post(path, body) {
    return fetch(path, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
      cache: "no-store",
      credentials: "omit",
      redirect: "error",
      keepalive: true,
    });
  }

  function base64Url(bytes) {
    let text = "";
    for (const byte of new Uint8Array(bytes)) {
      text += String.fromCharCode(byte);
    }
    return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }

  // Whether the server on this port is still the one that served this page: only it knows the
  // page secret, and it answers a challenge never asked before with the HMAC that secret keys.
  async function serverIsOurs() {
    const challenge = base64Url(crypto.getRandomValues(new Uint8Array(32)));
    const text = new TextEncoder();
    const key = await crypto.subtle.importKey("raw", text.encode(pageSecret), { name: "HMAC", hash: "SHA-256" },
                                              false, ["sign"]);
    const expected = base64Url(await crypto.subtle.sign("HMAC", key, text.encode("%PROOF_PREFIX%" + challenge)));
    const response = await post("proof", { challenge: challenge });
    if (!response.ok) {
      return false;
    }
    const answer = await response.json();
    return answer.proof === expected;
  }

  // Tells Quillfern why no token comes, and the user the same.
  function giveUp(reason, text) {
    if (answered) {
      return;
    }
    answered = true;
    document.getElementById("signin").hidden = true;
    if (!timeIsUp()) {
      post("cancel", { pageSecret: pageSecret, reason: reason }).catch(function () {});
    }
    show(text + " You can close this page.");
  }

  function scriptHost() {
    try {
      return new URL(document.getElementById("musickit").src).host;
    } catch (error) {
      return "Apple";
    }
  }

  // Apple's sign-in opens in a window of its own, which browsers allow only in answer to a click.
  async function authorize() {
    const button = document.getElementById("signin");
    button.disabled = true;
    show("Signing in...");
    let token;
    try {
      token = await MusicKit.getInstance().authorize();
    } catch (error) {
      giveUp("cancelled", "The sign-in was cancelled, so Apple Music was not connected.");
      return;
    }
    if (typeof token !== "string" || token === "") {
      giveUp("cancelled", "The sign-in was cancelled, so Apple Music was not connected.");
      return;
    }
    answered = true;
    button.hidden = true;
    try {
      const ours = !timeIsUp() && (await serverIsOurs());
      if (timeIsUp()) {
        show("This sign-in ran out of time. Close this page and connect again.");
        return;
      }
      if (!ours) {
        show("Quillfern could not be reached. Close this page and connect again.");
        return;
      }
      const response = await post("token", { musicUserToken: token, pageSecret: pageSecret });
      show(response.ok ? "Apple Music is connected. You can close this page and go back to Quillfern."
                       : "Quillfern refused the sign-in (HTTP " + response.status +
                           "). Close this page and connect again from Quillfern.");
    } catch (error) {
      show("Quillfern could not be reached: it may have stopped waiting for this sign-in. " +
           "Close this page and connect again from Quillfern.");
    }
  }

  async function configure() {
    try {
      await MusicKit.configure({
        developerToken: setting("quillfern-developer-token"),
        app: { name: "Quillfern", build: setting("quillfern-app-build") },
      });
    } catch (error) {
      giveUp("configure", "MusicKit did not accept Quillfern's developer token, so Apple Music cannot be connected.");
      return;
    }
    const button = document.getElementById("signin");
    button.addEventListener("click", authorize, { once: true });
    button.disabled = false;
    show("Sign in with your Apple ID to connect Apple Music to Quillfern.");
  }

  window.addEventListener("pagehide", function () {
    giveUp("left", "The sign-in page was left.");
  });
  // MusicKit JS that cannot be loaded ends the sign-in at once.
  window.addEventListener("error", function (event) {
    if (event.target && event.target.id === "musickit") {
      giveUp("script", "Apple's sign-in script (MusicKit JS) could not be loaded from " + scriptHost() +
             ". Check your internet connection, then choose Connect Apple Music in Quillfern again.");
    }
  }, true);
  // This script runs before MusicKit JS, which announces itself once it is ready.
  document.addEventListener("musickitloaded", configure, { once: true });
})();
)js";

} // namespace

QString MusicSignInPage::origin(const QUrl& url)
{
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}

// QString::arg with several arguments fills the markers from the lowest number up, so
// developerToken fills %1, appBuild %2, the script address %3, pageSecret %4 and timeLeft %5,
// whatever their order in the template. The relative src signin.js resolves against the page's
// path, so it is fetched under the same secret prefix as the page.
QByteArray MusicSignInPage::html(const QString& developerToken, const QUrl& scriptUrl, const QString& appBuild,
                                 const QString& pageSecret, int timeLeft)
{
    // The referrer policy keeps the page's address, which holds the one-time secret, from the
    // MusicKit host, while the page's own posts still name their origin.
    const QString page = QStringLiteral(R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width">
<meta name="referrer" content="same-origin">
<meta name="quillfern-developer-token" content="%1">
<meta name="quillfern-app-build" content="%2">
<meta name="quillfern-page-secret" content="%4">
<meta name="quillfern-time-left" content="%5">
<title>Connect Apple Music - Quillfern</title>
</head>
<body>
<h1>Quillfern</h1>
<p id="status">Loading MusicKit...</p>
<p><button id="signin" type="button" disabled>Sign in with Apple Music</button></p>
<script src="signin.js"></script>
<script id="musickit" src="%3"></script>
</body>
</html>
)html")
                             .arg(developerToken.toHtmlEscaped(), appBuild.toHtmlEscaped(),
                                  scriptUrl.toString(QUrl::FullyEncoded).toHtmlEscaped(), pageSecret.toHtmlEscaped(),
                                  QString::number(timeLeft));
    return page.toUtf8();
}

std::optional<MusicSignInPage::Failure> MusicSignInPage::failureOf(const QByteArray& cancelBody)
{
    // A body that is not a JSON object, or a reason that is missing or not a string, reads as an
    // empty string and so gives none.
    const QString reason = QJsonDocument::fromJson(cancelBody).object().value(QLatin1String("reason")).toString();
    // These four strings are the reasons that the script's giveUp calls post.
    if (reason == QLatin1String("script")) {
        return Failure::scriptNotLoaded;
    }
    if (reason == QLatin1String("configure")) {
        return Failure::developerTokenRefused;
    }
    if (reason == QLatin1String("cancelled")) {
        return Failure::cancelled;
    }
    if (reason == QLatin1String("left")) {
        return Failure::left;
    }
    return std::nullopt;
}

QByteArray MusicSignInPage::script()
{
    // The placeholder sits inside a JavaScript string literal in the script, so the prefix
    // substituted here must hold no quote or backslash.
    return QByteArray(signInScript).replace("%PROOF_PREFIX%", proofPrefix);
}

QByteArray MusicSignInPage::contentSecurityPolicy(const QUrl& scriptUrl)
{
    // The script's origin is used both to load MusicKit JS and for its requests; the Apple Music
    // API origin goes into connect-src only. default-src 'none' blocks everything else, images and
    // styles included.
    const QString scriptOrigin = origin(scriptUrl);
    return QStringLiteral("default-src 'none'; script-src 'self' %1; connect-src 'self' %1 %2; base-uri 'none'; "
                          "form-action 'none'; frame-ancestors 'none'")
        .arg(scriptOrigin, appleMusicApiOrigin)
        .toUtf8();
}

} // namespace qf
