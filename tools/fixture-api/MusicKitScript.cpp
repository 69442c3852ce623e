#include "tools/fixture-api/MusicKitScript.h"

#include "tools/fixture-api/ApiShapes.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace qf::fixture {

namespace {

// The template holds a single %TOKENS% marker, which becomes a JSON array literal; JSON is valid
// JavaScript here, so both tokens arrive as quoted, escaped string literals.
const char* const standIn = R"js("use strict";
(function () {
  const [acceptedDeveloperToken, userToken, rejectAll] = %TOKENS%;
  let instance = null;
  window.MusicKit = {
    configure: async function (configuration) {
      const developerToken = configuration && configuration.developerToken;
      instance = {
        authorize: async function () {
          if (rejectAll || developerToken !== acceptedDeveloperToken) {
            throw new Error("authorization was not granted");
          }
          return userToken;
        },
      };
      // The user presses the sign-in page's button once MusicKit is ready.
      setTimeout(function () {
        const button = document.getElementById("signin");
        if (button) {
          button.click();
        }
      }, 0);
      return instance;
    },
    getInstance: function () {
      return instance;
    },
  };
  document.dispatchEvent(new Event("musickitloaded"));
})();
)js";

} // namespace

ApiResponse MusicKitScript::handle(const ApiRequest& request, const std::string& developerToken,
                                   const std::string& userToken)
{
    ApiShapes::requireMethod(request, {"GET"});
    const auto mode = request.query.find("authorize");
    // Only the exact value "reject" turns rejection on; any other value, or no parameter, leaves
    // authorize() comparing developer tokens.
    const bool rejectAll = mode != request.query.end() && mode->second == "reject";
    const QByteArray values =
        QJsonDocument(QJsonArray{QString::fromStdString(developerToken), QString::fromStdString(userToken), rejectAll})
            .toJson(QJsonDocument::Compact);
    std::string script = standIn;
    // 8 is the length of "%TOKENS%".
    script.replace(script.find("%TOKENS%"), 8, values.toStdString());
    return {200, "text/javascript; charset=utf-8", script, {{"Cache-Control", "no-store"}}};
}

} // namespace qf::fixture
