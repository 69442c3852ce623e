#pragma once

#include <QString>

#include <optional>

namespace qf {

// The developer token and the music-user token that every request to the web API carries.
// They come from the environment (QUILLFERN_DEVELOPER_TOKEN and QUILLFERN_MUSIC_USER_TOKEN) or
// from tokens.json in the user's config folder, which only its owner may read. They are never
// logged, shown or written anywhere else.
struct MusicTokens {
    QString developerToken;
    QString musicUserToken;

    bool operator==(const MusicTokens&) const = default;

    // The tokens read by the last reload (the first call reloads); safe from any thread.
    static std::optional<MusicTokens> current();
    // Reads the tokens again. A tokens file that others may read, or that cannot be read as
    // JSON with both tokens, is refused: the result is none and refusalNotice() says why.
    static std::optional<MusicTokens> reload();
    // Why the last reload found no tokens in the file, or empty when there was no refusal.
    static QString refusalNotice();

    // The tokens in a tokens file's bytes: none unless they are a JSON object holding both tokens
    // as plain visible ASCII.
    static std::optional<MusicTokens> fromJson(const QByteArray& bytes);

    // <config folder>/tolvane/Quillfern/tokens.json
    static QString filePath();
};

} // namespace qf
