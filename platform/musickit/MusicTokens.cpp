/*
 * Finds the two tokens and keeps them in one process-wide state guarded by a mutex. readTokens
 * takes each token from the first usable of its sources: the environment variable (or the copy
 * takeFromEnvironment saved of it), the tokens file, and, for the developer token only, the build
 * configuration; music-user tokens on the withdrawn list are passed over. reread stores that
 * result with its notice and marks the state loaded, and current answers from the state once it is
 * loaded. Storing and withdrawing rewrite the file through readFile and writeFile, then reread so
 * the state follows the file.
 */
#include "platform/musickit/MusicTokens.h"

#include "core/AtomicFile.h"
#include "core/RegularFile.h"
#include "platform/musickit/MusicKitBuildConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QStandardPaths>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace qf {

namespace {

// Larger files are refused unread; the read buffer is sized from st_size, so this also bounds that
// allocation.
constexpr qint64 maximumFileSize = 64 * 1024;

// The cached result of the last reread, plus what must last across calls; every access to these
// fields holds the mutex.
struct TokenState {
    QMutex mutex;
    // False until the first reread; current() goes to the file only while it is false.
    bool loaded = false;
    MusicTokens tokens;
    QString notice;
    // Set only by a file refusal, whereas notice may also hold the missing-developer-token text.
    bool fileRefused = false;
    // Music-user tokens that Apple Music refused or the user disconnected.
    QStringList withdrawnUserTokens;
    // The token variables as they were when taken out of the environment.
    QString takenDeveloperToken;
    QString takenMusicUserToken;
};

// A function-local static, so it is built on first use, and C++ makes that construction
// thread-safe.
TokenState& state()
{
    static TokenState shared;
    return shared;
}

// Empty tokens with an empty notice mean no file; empty tokens with a notice mean the file was
// refused.
struct FileResult {
    std::optional<MusicTokens> tokens;
    QString notice;
};

struct Found {
    MusicTokens tokens;
    QString notice;
    bool fileRefused = false;
};

FileResult refused(const QString& path, const QString& reason)
{
    return {std::nullopt, QStringLiteral("The Apple Music tokens file %1 was not used: %2").arg(path, reason)};
}

// Opens without following links, then judges owner, group and other permission bits and size from
// the stat the opened file gives, so the checks and the read concern the same file. A missing file
// is no refusal.
FileResult readFile(const QString& path)
{
    // Links refused: the owner and mode checked are those of the file itself.
    const RegularFile file = RegularFile::open(QFile::encodeName(path).toStdString(), RegularFile::Links::refuse);
    if (file.outcome() == RegularFile::Outcome::missing) {
        return {};
    }
    if (file.outcome() != RegularFile::Outcome::opened) {
        return refused(path, QString::fromStdString(file.refusal()));
    }
    const struct stat& info = file.info();
    QByteArray bytes;
    QString reason;
    if (info.st_uid != ::getuid()) {
        reason = QStringLiteral("it belongs to another user.");
    } else if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        reason = QStringLiteral("others may read or change it; allow its owner only (chmod 600).");
    } else if (info.st_size > maximumFileSize) {
        reason = QStringLiteral("it is too large.");
    } else {
        // Sized to st_size up front; the loop stops at end of file or on error, and truncate drops
        // the unfilled tail, so 100 bytes reported but 60 read leaves 60 for fromJson to judge.
        bytes.resize(static_cast<qsizetype>(info.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t count =
                ::read(file.descriptor(), bytes.data() + done, static_cast<size_t>(bytes.size() - done));
            if (count <= 0) {
                break;
            }
            done += count;
        }
        bytes.truncate(done);
    }
    if (!reason.isEmpty()) {
        return refused(path, reason);
    }
    // A file with only one of the two tokens is accepted; readTokens fills the other from its
    // remaining sources.
    std::optional<MusicTokens> tokens = MusicTokens::fromJson(bytes);
    if (!tokens) {
        return refused(path, QStringLiteral("it must be a JSON object with the texts \"developerToken\" and "
                                            "\"musicUserToken\", plain visible characters only."));
    }
    return {std::move(tokens), {}};
}

// Earlier candidates win; empty, non-printable and withdrawn candidates are passed over, and when
// none is left the result is empty.
QString firstUsable(std::initializer_list<QString> candidates, const QStringList& withdrawn = {})
{
    for (const QString& candidate : candidates) {
        if (MusicTokens::isUsableToken(candidate) && !withdrawn.contains(candidate)) {
            return candidate;
        }
    }
    return {};
}

constexpr const char* developerTokenVariable = "QUILLFERN_DEVELOPER_TOKEN";
constexpr const char* musicUserTokenVariable = "QUILLFERN_MUSIC_USER_TOKEN";

// The variable as the environment holds it, else as it was taken from there.
QString environmentToken(const char* variable, QString TokenState::*taken)
{
    // A variable that is set, even to an empty value, wins over the saved copy; firstUsable then
    // skips the empty value and falls back to the file.
    if (qEnvironmentVariableIsSet(variable)) {
        return qEnvironmentVariable(variable);
    }
    // The saved copies stay empty until takeFromEnvironment runs.
    QMutexLocker lock(&state().mutex);
    return state().*taken;
}

// Returns a copy, so readTokens can use the list after the lock is released.
QStringList withdrawnUserTokens()
{
    QMutexLocker lock(&state().mutex);
    return state().withdrawnUserTokens;
}

// Caches nothing: each call reads the environment and the file afresh.
Found readTokens()
{
    const QString path = MusicTokens::filePath();
    const FileResult file = readFile(path);
    // A missing or refused file gives empty tokens, which firstUsable passes over.
    const MusicTokens inFile = file.tokens.value_or(MusicTokens{});
    Found found;
    found.tokens.developerToken =
        firstUsable({environmentToken(developerTokenVariable, &TokenState::takenDeveloperToken), inFile.developerToken,
                     QString::fromLatin1(buildConfig::developerToken)});
    found.tokens.musicUserToken =
        firstUsable({environmentToken(musicUserTokenVariable, &TokenState::takenMusicUserToken), inFile.musicUserToken},
                    withdrawnUserTokens());
    found.notice = file.notice;
    // readFile sets a notice only on a refusal, so a non-empty one means the file exists and was
    // refused.
    found.fileRefused = !file.notice.isEmpty();
    // The missing-developer-token text is used only when there is no file refusal, so it cannot
    // replace the refusal's reason.
    if (found.notice.isEmpty() && found.tokens.developerToken.isEmpty()) {
        found.notice = MusicTokens::missingDeveloperTokenNotice();
    }
    return found;
}

// Replaces the tokens file whole by object, readable by its owner only; removes it when the
// object is empty.
void writeFile(const QString& path, const QJsonObject& object)
{
    // An empty object means nothing is left to keep, so the file is removed rather than written as
    // {}.
    if (object.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path)) {
            throw MusicTokens::StoreError(QStringLiteral("%1 could not be removed.").arg(path).toStdString());
        }
        return;
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        throw MusicTokens::StoreError(QStringLiteral("The folder of %1 could not be made.").arg(path).toStdString());
    }
    const QByteArray bytes = QJsonDocument(object).toJson();
    // AtomicFile errors become StoreError, so callers catch a single type.
    try {
        AtomicFile::write(std::filesystem::path(QFile::encodeName(path).toStdString()),
                          std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                    static_cast<std::size_t>(bytes.size())));
    } catch (const AtomicFile::Error& error) {
        throw MusicTokens::StoreError(error.what());
    }
}

// The developer token the file holds, as the start of what is written back.
QJsonObject keptDeveloperToken(const FileResult& existing)
{
    // Only the developer token carries over; any music-user token in the file is dropped, and
    // callers add the new one or leave it out.
    QJsonObject object;
    if (existing.tokens && !existing.tokens->developerToken.isEmpty()) {
        object.insert(QLatin1String("developerToken"), existing.tokens->developerToken);
    }
    return object;
}

} // namespace

// Rejects space, control characters and anything at or above 0x7f, so the token can go into an
// HTTP header unchanged: "ab c" fails on the space and "é" because it is above 0x7e.
bool MusicTokens::isUsableToken(const QString& token)
{
    if (token.isEmpty()) {
        return false;
    }
    for (const QChar c : token) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f) {
            return false;
        }
    }
    return true;
}

// A present key whose value is not a usable string rejects the whole file, since toString() gives
// empty for a non-string, while an absent key just stays empty: {} gives none, and
// {"musicUserToken":"x"} gives a pair with an empty developer token.
std::optional<MusicTokens> MusicTokens::fromJson(const QByteArray& bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    MusicTokens tokens;
    for (const auto& [name, token] : {std::pair{QLatin1String("developerToken"), &tokens.developerToken},
                                      std::pair{QLatin1String("musicUserToken"), &tokens.musicUserToken}}) {
        const QJsonValue value = object.value(name);
        if (value.isUndefined()) {
            continue;
        }
        if (!isUsableToken(value.toString())) {
            return std::nullopt;
        }
        *token = value.toString();
    }
    if (tokens.developerToken.isEmpty() && tokens.musicUserToken.isEmpty()) {
        return std::nullopt;
    }
    return tokens;
}

QString MusicTokens::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1String("/tolvane/Quillfern/tokens.json");
}

// Once loaded it never goes back to the file, even when a token was missing; only reload or reread
// looks again.
std::optional<MusicTokens> MusicTokens::current()
{
    {
        QMutexLocker lock(&state().mutex);
        if (state().loaded) {
            const MusicTokens& tokens = state().tokens;
            if (tokens.developerToken.isEmpty() || tokens.musicUserToken.isEmpty()) {
                return std::nullopt;
            }
            return tokens;
        }
    }
    return reload();
}

// Only the withdrawn list is reset; the saved environment copies stay.
std::optional<MusicTokens> MusicTokens::reload()
{
    {
        // Reading the tokens again takes them as they are now, a withdrawn one included.
        QMutexLocker lock(&state().mutex);
        state().withdrawnUserTokens.clear();
    }
    return reread();
}

std::optional<MusicTokens> MusicTokens::reread()
{
    // Runs before the lock is taken because readTokens locks the same non-recursive mutex itself.
    // The result is then stored under one lock, so readers see every field from the same read.
    Found found = readTokens();
    if (found.fileRefused) {
        // Only a file refusal is logged; its notice holds the path and the reason, not a token.
        qWarning("%s", qPrintable(found.notice));
    }
    QMutexLocker lock(&state().mutex);
    state().loaded = true;
    state().tokens = found.tokens;
    state().notice = found.notice;
    state().fileRefused = found.fileRefused;
    if (found.tokens.developerToken.isEmpty() || found.tokens.musicUserToken.isEmpty()) {
        return std::nullopt;
    }
    return found.tokens;
}

// environmentToken reads these copies only while the variables stay unset.
void MusicTokens::takeFromEnvironment()
{
    QMutexLocker lock(&state().mutex);
    state().takenDeveloperToken = qEnvironmentVariable(developerTokenVariable);
    state().takenMusicUserToken = qEnvironmentVariable(musicUserTokenVariable);
    qunsetenv(developerTokenVariable);
    qunsetenv(musicUserTokenVariable);
}

QString MusicTokens::availableDeveloperToken()
{
    // Called to load the state the first time; the developer token is returned even when the
    // music-user token is missing.
    current();
    QMutexLocker lock(&state().mutex);
    return state().tokens.developerToken;
}

QString MusicTokens::refusalNotice()
{
    QMutexLocker lock(&state().mutex);
    return state().notice;
}

bool MusicTokens::fileRefused()
{
    QMutexLocker lock(&state().mutex);
    return state().fileRefused;
}

// A missing file gives no notice and is created afresh. A new token equal to one withdrawn in this
// process stays skipped by the reread until reload().
void MusicTokens::storeMusicUserToken(const QString& musicUserToken)
{
    const QString path = filePath();
    // What the file holds now is kept: a file that cannot be read as valid is left for its owner.
    const FileResult existing = readFile(path);
    if (!existing.notice.isEmpty()) {
        throw StoreError(existing.notice.toStdString());
    }
    QJsonObject object = keptDeveloperToken(existing);
    object.insert(QLatin1String("musicUserToken"), musicUserToken);
    writeFile(path, object);
    reread();
}

bool MusicTokens::withdrawMusicUserToken(const QString& musicUserToken)
{
    {
        QMutexLocker lock(&state().mutex);
        // A refusal that arrives after the token went out of use (withdrawn, or replaced by a new
        // sign-in) changes nothing.
        if (musicUserToken.isEmpty() || state().withdrawnUserTokens.contains(musicUserToken) ||
            (state().loaded && state().tokens.musicUserToken != musicUserToken)) {
            return false;
        }
        // Listed before the file is touched, so the token goes out of use even when the rewrite
        // below fails.
        state().withdrawnUserTokens.append(musicUserToken);
    }
    const QString path = filePath();
    const FileResult existing = readFile(path);
    // The file is rewritten only when it holds this very token; a token that came from the
    // environment stays there and is kept out by the withdrawn list.
    if (existing.tokens && existing.tokens->musicUserToken == musicUserToken) {
        try {
            writeFile(path, keptDeveloperToken(existing));
        } catch (const StoreError& error) {
            // The token is not used again either way; the file is its owner's to mend.
            qWarning("%s", error.what());
        }
    }
    reread();
    return true;
}

void MusicTokens::removeMusicUserToken()
{
    // Loads the state first, so inUse is the token actually in use; with none, inUse is empty and
    // the withdrawal does nothing.
    current();
    QString inUse;
    {
        QMutexLocker lock(&state().mutex);
        inUse = state().tokens.musicUserToken;
    }
    withdrawMusicUserToken(inUse);
}

QString MusicTokens::displayPath()
{
    const QString path = filePath();
    const QString home = QDir::homePath();
    // Home /home/u and path /home/u/.config/x give ~/.config/x; an empty or root home is left
    // alone, since every path starts with a slash.
    if (!home.isEmpty() && home != QLatin1String("/") && path.startsWith(home + QLatin1Char('/'))) {
        return QLatin1Char('~') + path.mid(home.size());
    }
    return path;
}

// Only builds the text, naming the variable, the file through displayPath and the build option.
QString MusicTokens::missingDeveloperTokenNotice()
{
    return QStringLiteral("Quillfern has no Apple Music developer token, the key from Apple's developer program that "
                          "lets an app reach Apple Music. Put it in the environment variable "
                          "QUILLFERN_DEVELOPER_TOKEN, or in %1 as {\"developerToken\": \"…\"} readable by you only "
                          "(chmod 600), or build Quillfern with -DQF_DEVELOPER_TOKEN=….")
        .arg(displayPath());
}

} // namespace qf
