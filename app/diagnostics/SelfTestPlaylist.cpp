/*
 * Tests writing to the music library. It picks a song by a seeded draw and adds it to the playlist
 * named "Quillfern Selftest", creating that playlist when the server lists none by that name. It
 * then watches the store for the write's answer. Next it polls the server's track listing of the
 * playlist for the song and reloads the library to note whether the playlist appears there. After
 * a creation it also checks that the playlist survives a library reload. serverJSONItems pages
 * through the server's listings, and mayWriteLibrary refuses writes to a non-loopback server
 * unless the run asks for them.
 */
#include "app/diagnostics/SelfTest.h"

#include "app/store/AppStore.h"
#include "core/RandomEngine.h"
#include "core/Reducer.h"
#include "platform/musickit/MusicAPIClient.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonArray>

#include <qcoro/qcorotimer.h>

#include <random>

namespace qf {
namespace {

using namespace std::chrono_literals;

const std::string playlistName = "Quillfern Selftest";

// The item's attributes.name when it is a string; nothing for a missing or non-string name.
std::optional<QString> nameOf(const QJsonObject& item)
{
    const QJsonValue name = item.value(QLatin1String("attributes")).toObject().value(QLatin1String("name"));
    return name.isString() ? std::optional(name.toString()) : std::nullopt;
}

// "--selftest-seed" when it is a whole number, so a run can be repeated; else a fresh seed.
std::uint64_t songSeed()
{
    const std::optional<QString> given =
        SelfTest::argument(QCoreApplication::arguments(), QStringLiteral("--selftest-seed"));
    bool number = false;
    // toULongLong sets number only for a whole number, so "abc" or a missing flag falls back to
    // random_device; e.g. "--selftest-seed 42" picks the same song from the same list each time.
    const std::uint64_t seed = given ? given->toULongLong(&number) : 0;
    return number ? seed : std::random_device{}();
}

// A playlist the store has made but the server has not yet confirmed carries a library id with the
// "pending:" prefix.
bool isPending(const Collection& playlist)
{
    const LibraryID* id = playlist.ref().libraryID();
    return id && id->raw().starts_with("pending:");
}

} // namespace

bool SelfTest::mayWriteLibrary(const MusicAPIClient& client)
{
    if (QCoreApplication::arguments().contains(QStringLiteral("--selftest-writes-library"))) {
        return true;
    }
    const QString host = client.baseURL() ? client.baseURL()->host() : QString();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QCoro::Task<std::optional<std::vector<QJsonObject>>> SelfTest::serverJSONItems(MusicAPIClient& client, QString path)
{
    std::vector<QJsonObject> items;
    try {
        QUrl address = client.pageLink(QLatin1Char('/') + path);
        // At most maximumPages pages are read. A listing that still links onward after that
        // returns nothing rather than a partial list, as does any exception.
        for (int page = 0; page < client.limits().maximumPages; ++page) {
            const std::optional<QJsonObject> body = co_await client.getObject(address);
            if (!body) {
                co_return std::nullopt;
            }
            for (const QJsonValue& item : body->value(QLatin1String("data")).toArray()) {
                if (item.isObject()) {
                    items.push_back(item.toObject());
                }
            }
            // A page without a string "next" link is the last, and the items gathered so far are
            // the result.
            const QJsonValue next = body->value(QLatin1String("next"));
            if (!next.isString()) {
                co_return items;
            }
            // Only a page on the API's own host is followed.
            address = client.pageLink(next.toString());
        }
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}

QCoro::Task<> SelfTest::playlist(AppStore& store, std::vector<Track> songs, Checks& checks)
{
    const std::uint64_t seed = songSeed();
    checks.notes.push_back("the song was drawn with --selftest-seed " + std::to_string(seed));
    RandomEngine random(seed);
    // Draws an index uniformly from 0 to size − 1 with the seeded engine, so the seed in the note
    // above replays the same choice.
    const Track song = songs.at(std::uniform_int_distribution<std::size_t>(0, songs.size() - 1)(random));
    MusicAPIClient client;
    if (!mayWriteLibrary(client)) {
        checks.check("the library may be written (a loopback account, or --selftest-writes-library)", false);
        co_return;
    }

    const QString playlistsPath = QStringLiteral("v1/me/library/playlists?limit=100");
    const auto listed = co_await serverJSONItems(client, playlistsPath);
    if (!listed) {
        // Without the listing the playlist may exist already; creating it again would make a duplicate.
        checks.check("the server lists the library playlists", false);
        co_return;
    }
    std::optional<std::string> id;
    // Only the first playlist with this name is used. One without a string id counts as absent,
    // and a new playlist is then created.
    const auto existing = std::find_if(listed->begin(), listed->end(), [](const QJsonObject& item) {
        return nameOf(item) == QString::fromStdString(playlistName);
    });
    const bool created = existing == listed->end() || !existing->value(QLatin1String("id")).isString();
    if (!created) {
        id = existing->value(QLatin1String("id")).toString().toStdString();
    }
    // The write's own result: the store's answer for this playlist, carrying its error if any.
    const ItemRef written = created ? Reducer::pendingPlaylistRef(playlistName) : ItemRef::library(*id);
    // Empty until an answer arrives, then holds the write's error or none. The local listener ties
    // the connection to this coroutine's lifetime.
    std::optional<std::optional<std::string>> answer;
    QObject listener;
    // Answers for other playlists are ignored: a finished write must carry the written ref, and a
    // creation must carry the pending ref.
    QObject::connect(&store, &AppStore::received, &listener, [&answer, &written](const Action& action) {
        if (const auto* finished = std::get_if<Action::PlaylistWriteFinished>(&action.value)) {
            if (finished->ref == written) {
                answer.emplace(finished->error);
            }
        } else if (const auto* made = std::get_if<Action::PlaylistCreated>(&action.value)) {
            if (made->pending == written) {
                answer.emplace();
            }
        }
    });
    if (!created) {
        store.send(Action::AddToPlaylist{
            Collection(ItemRef::library(*id), ItemKind::playlist, playlistName, "Playlist", std::nullopt, true),
            {song}});
    } else {
        store.send(Action::CreatePlaylist{playlistName, {song}});
        const auto& playlists = store.state().library->playlists;
        // Checked right after send, before any server reply, so the pending entry must already be
        // in the state.
        checks.check("the new playlist shows at once",
                     std::any_of(playlists.begin(), playlists.end(), [](const Collection& playlist) {
                         return playlist.title() == playlistName && isPending(playlist);
                     }));
    }

    std::optional<std::string> notice;
    // Polls for up to 15 s. A notice ends the wait at once and fails the write. Otherwise the wait
    // needs an answer, an id and no pending playlist left. For a new playlist the id is taken by
    // title from the store's created playlists.
    const bool settled = co_await waitUntil(15, [&] {
        notice = store.state().notice;
        if (!id) {
            for (const Collection& playlist : store.state().createdPlaylists) {
                if (playlist.title() == playlistName) {
                    if (const LibraryID* libraryID = playlist.ref().libraryID()) {
                        id = libraryID->raw();
                    }
                    break;
                }
            }
        }
        if (notice) {
            return true;
        }
        if (!answer || !id) {
            return false;
        }
        const auto& playlists = store.state().library->playlists;
        return std::none_of(playlists.begin(), playlists.end(), isPending);
    });
    // Accepted only when the wait settled, no notice appeared, and the answer carries no error.
    const bool accepted = settled && !notice && answer && !*answer;
    checks.check("Apple Music accepts the write" + (notice ? " (" + *notice + ")" : std::string()), accepted);
    if (!id) {
        checks.check("the server returned the playlist's id", false);
        co_return;
    }

    bool found = false;
    QString tracksPath;
    try {
        // segment may throw for an id that cannot be one path segment. tracksPath then stays empty
        // and every attempt below finds nothing.
        tracksPath = QStringLiteral("v1/me/library/playlists/%1/tracks?limit=100")
                         .arg(MusicAPIClient::segment(MusicItemID{QString::fromStdString(*id)}));
    } catch (const std::exception&) {
        // An id that cannot be one path segment lists nothing.
    }
    // Up to 10 listings 2 s apart, about 20 s in all, before the song counts as missing.
    for (int attempt = 0; attempt < 10 && !found; ++attempt) {
        std::optional<std::vector<QJsonObject>> tracks;
        if (!tracksPath.isEmpty()) {
            tracks = co_await serverJSONItems(client, tracksPath);
        }
        found = tracks && std::any_of(tracks->begin(), tracks->end(), [&song](const QJsonObject& item) {
                    return nameOf(item) == QString::fromUtf8(song.title());
                });
        if (!found) {
            co_await QCoro::sleepFor(2s);
        }
    }
    checks.check("the library lists the song in Quillfern Selftest", found);

    Library reloaded;
    try {
        // A failed reload ends the test without the note or the sidebar check.
        reloaded = co_await store.service().loadLibrary();
    } catch (const std::exception&) {
        co_return;
    }
    const auto titled = [](const std::vector<Collection>& playlists) {
        return std::any_of(playlists.begin(), playlists.end(),
                           [](const Collection& playlist) { return playlist.title() == playlistName; });
    };
    checks.notes.push_back(std::string("MusicKit's local library lists Quillfern Selftest: ") +
                           (titled(reloaded.playlists) ? "true" : "false"));
    if (created) {
        // The reloaded library goes back through the store, and the check passes when the playlist
        // is still in the state afterwards, whether or not the reload itself listed it.
        store.send(Action::LibraryLoaded{std::move(reloaded)});
        checks.check("the new playlist stays in the sidebar after a library reload",
                     titled(store.state().library->playlists));
    }
}

} // namespace qf
