#pragma once

#include <QString>

#include <stdexcept>

namespace qf {

// The failure of an Apple Music request. Its text is shown to the user as it is, so it never
// carries a token, a header or a reply body.
class MusicKitError : public std::runtime_error {
public:
    enum class Kind {
        notAuthorized, // no tokens, or the server refused them (401, 403)
        network,       // the server could not be reached or the connection broke
        timeout,       // no complete answer in time
        http,          // any other status outside 200 to 299
        redirect,      // a 3xx answer; redirects are never followed
        malformed,     // a body that is not JSON or not of the expected shape
        badURL,        // a request or page link outside the API root
        tooManyPages,  // a paged list that does not end
    };

    MusicKitError(Kind kind, const QString& text, int status = 0);

    Kind kind() const { return kind_; }
    // The HTTP status when the server answered, else 0.
    int status() const { return status_; }
    QString text() const { return QString::fromUtf8(what()); }

    static MusicKitError malformed(const QString& detail);

private:
    Kind kind_;
    int status_;
};

} // namespace qf
