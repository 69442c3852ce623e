#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace qf {

// The developer token and the music-user token that every request to the web API carries.
// The developer token comes from the environment (QUILLFERN_DEVELOPER_TOKEN), from tokens.json in
// the user's config folder, or from the build's configuration, in that order; the music-user
// token from the environment (QUILLFERN_MUSIC_USER_TOKEN) or from tokens.json, where the browser
// sign-in stores it. Only its owner may read the file. The tokens are never logged, shown or
// written anywhere else.
struct MusicTokens {
    QString developerToken;
    QString musicUserToken;

    bool operator==(const MusicTokens&) const = default;

    class StoreError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Both tokens as read by the last reload (the first call reloads), or none when either is
    // missing; safe from any thread.
    static std::optional<MusicTokens> current();
    // Reads the tokens again, leaving out music-user tokens withdrawn in this process. A tokens
    // file that others may read, or that is not a JSON object with usable tokens, is refused: it
    // gives no token and refusalNotice() says why.
    static std::optional<MusicTokens> reread();
    // The same after forgetting the withdrawn tokens: the tokens as if the process had just started.
    static std::optional<MusicTokens> reload();
    // Moves the token variables out of the process's environment, so that no program it starts
    // (the browser of the sign-in, the MilkDrop child, ...) inherits them; reading the tokens takes
    // them from here after that, unless the environment holds them again. Call before any other
    // thread runs: the environment cannot be changed safely while one may read it.
    static void takeFromEnvironment();
    // The developer token found by the last reload, empty when there is none.
    static QString availableDeveloperToken();
    // Why the last reload found no usable tokens: the refused file, or no developer token anywhere.
    // Empty when there was no refusal.
    static QString refusalNotice();
    // True when the last reload refused the tokens file.
    static bool fileRefused();

    // Writes the music-user token into the tokens file, beside the developer token the file holds,
    // readable by its owner only and replaced whole, then reloads. Throws StoreError, with the
    // file as it was, when the file cannot be read as valid or written.
    static void storeMusicUserToken(const QString& musicUserToken);
    // Apple Music no longer accepts this music-user token: it leaves the tokens file (the developer
    // token stays) and is not used again until reload(), wherever it came from. False when
    // it is not the token in use (withdrawn before, or replaced). Safe from any thread.
    static bool withdrawMusicUserToken(const QString& musicUserToken);
    // Withdraws the music-user token in use, when there is one.
    static void removeMusicUserToken();

    // The tokens in a tokens file's bytes: none unless they are a JSON object whose tokens are
    // each absent or plain visible ASCII, with at least one of them present.
    static std::optional<MusicTokens> fromJson(const QByteArray& bytes);
    // Plain visible ASCII and not empty, so it can go into a header as it is.
    static bool isUsableToken(const QString& token);

    // <config folder>/tolvane/Quillfern/tokens.json
    static QString filePath();
    // The same, with the home folder written as "~", for messages.
    static QString displayPath();
    // What a developer token is and the three places it can go, for messages.
    static QString missingDeveloperTokenNotice();
};

} // namespace qf
