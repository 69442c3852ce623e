#include "platform/musickit/MusicSignInPage.h"

namespace qf {

namespace {

// MusicKit JS reaches the API for the signed-in user's storefront once it has the token.
const QString appleMusicApiOrigin = QStringLiteral("https://api.music.apple.com");

const char* const signInScript = R"js("use strict";
(function () {
  let answered = false;

  function show(text) {
    document.getElementById("status").textContent = text;
  }

  function setting(name) {
    return document.querySelector('meta[name="' + name + '"]').content;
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

  function giveUp() {
    if (answered) {
      return;
    }
    answered = true;
    document.getElementById("signin").hidden = true;
    post("cancel", {}).catch(function () {});
    show("Apple Music was not connected. You can close this page.");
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
      giveUp();
      return;
    }
    if (typeof token !== "string" || token === "") {
      giveUp();
      return;
    }
    answered = true;
    button.hidden = true;
    try {
      const response = await post("token", { musicUserToken: token });
      show(response.ok ? "Apple Music is connected. You can close this page and go back to Quillfern."
                       : "Quillfern did not take the sign-in. Close this page and connect again.");
    } catch (error) {
      show("Quillfern could not be reached. Close this page and connect again.");
    }
  }

  async function configure() {
    try {
      await MusicKit.configure({
        developerToken: setting("quillfern-developer-token"),
        app: { name: "Quillfern", build: setting("quillfern-app-build") },
      });
    } catch (error) {
      giveUp();
      return;
    }
    const button = document.getElementById("signin");
    button.addEventListener("click", authorize, { once: true });
    button.disabled = false;
    show("Sign in with your Apple ID to connect Apple Music to Quillfern.");
  }

  window.addEventListener("pagehide", giveUp);
  // MusicKit JS that cannot be loaded ends the sign-in at once.
  window.addEventListener("error", function (event) {
    if (event.target && event.target.id === "musickit") {
      giveUp();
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

QByteArray MusicSignInPage::html(const QString& developerToken, const QUrl& scriptUrl, const QString& appBuild)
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
                                  scriptUrl.toString(QUrl::FullyEncoded).toHtmlEscaped());
    return page.toUtf8();
}

QByteArray MusicSignInPage::script()
{
    return QByteArray(signInScript);
}

QByteArray MusicSignInPage::contentSecurityPolicy(const QUrl& scriptUrl)
{
    const QString scriptOrigin = origin(scriptUrl);
    return QStringLiteral("default-src 'none'; script-src 'self' %1; connect-src 'self' %1 %2; base-uri 'none'; "
                          "form-action 'none'; frame-ancestors 'none'")
        .arg(scriptOrigin, appleMusicApiOrigin)
        .toUtf8();
}

} // namespace qf
