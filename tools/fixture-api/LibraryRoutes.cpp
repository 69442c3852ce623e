/*
 * Serves the library part of the fixture web API from AccountState. handle sends POSTs on
 * playlists to createPlaylist or addTracks and everything else to read, which accepts only GET.
 * Reads hold a shared lock on state.mutex and writes hold a unique lock. Every read goes through a
 * LibraryType, whose count, find and item closures let one code path list, filter by ids, fetch
 * and follow relationships for all four types. Created playlists are recorded in
 * createdPlaylistHiddenThrough so that listedPlaylists can leave them out of the next few playlist
 * listings.
 */
#include "tools/fixture-api/LibraryRoutes.h"

#include "tools/fixture-api/ApiShapes.h"

#include <QJsonDocument>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace qf::fixture {

namespace {

using Items = std::vector<std::uint32_t>;

// The reads of one library type, so the list, filter and single routes need writing once.
struct LibraryType {
    // Number of items of this type; a listing pages over indexes 0 to count - 1.
    std::function<std::size_t()> count;
    // Maps an id to its index in the account's list, and is empty when no item has that id.
    std::function<std::optional<std::uint32_t>(const std::string&)> find;
    // Builds the JSON resource for an index that count or find produced.
    std::function<QJsonObject(std::uint32_t)> item;
};

// The closures capture state by reference, so the result must not outlive state. Any other name
// returns empty, which read turns into a 404.
std::optional<LibraryType> libraryType(const AccountState& state, const std::string& name)
{
    if (name == "songs") {
        return LibraryType{[&state] { return state.account.librarySongs.size(); },
                           [&state](const std::string& id) { return state.account.findLibrarySong(id); },
                           [&state](std::uint32_t index) { return state.json.librarySong(index); }};
    }
    if (name == "albums") {
        return LibraryType{[&state] { return state.account.libraryAlbums.size(); },
                           [&state](const std::string& id) { return state.account.findLibraryAlbum(id); },
                           [&state](std::uint32_t index) { return state.json.libraryAlbum(index); }};
    }
    if (name == "artists") {
        return LibraryType{[&state] { return state.account.libraryArtists.size(); },
                           [&state](const std::string& id) { return state.account.findLibraryArtist(id); },
                           [&state](std::uint32_t index) { return state.json.libraryArtist(index); }};
    }
    if (name == "playlists") {
        return LibraryType{[&state] { return state.account.libraryPlaylists.size(); },
                           [&state](const std::string& id) { return state.account.findLibraryPlaylist(id); },
                           [&state](std::uint32_t index) { return state.json.libraryPlaylist(index); }};
    }
    return std::nullopt;
}

// Pages over a list of indexes with the same 25 and 100 page arguments as the top-level listings.
// An index is turned into JSON only when it falls on the current page.
ApiResponse relatedList(const ApiRequest& request, const Items& items,
                        const std::function<QJsonObject(std::uint32_t)>& item)
{
    const auto page = ApiShapes::page(request, 25, 100);
    return ApiShapes::json(
        ApiShapes::list(request, items.size(), page, [&](std::size_t position) { return item(items[position]); }));
}

// Turns an optional link into a list of zero or one items, so a missing library album or artist
// gives an empty page instead of a 404.
Items only(const std::optional<std::uint32_t>& index)
{
    return index ? Items{*index} : Items{};
}

// index has already been resolved by read and points into the list of the given type. Any name not
// handled for that type, such as albums of a playlist, falls through to the 404 at the end.
ApiResponse relationship(const AccountState& state, const ApiRequest& request, const std::string& type,
                         std::uint32_t index, const std::string& name)
{
    const auto& account = state.account;
    const auto& json = state.json;
    const auto librarySongs = [&](std::uint32_t item) { return json.librarySong(item); };
    if (type == "songs") {
        // A library song reaches the library only through its catalog song, whose album and artist
        // carry the optional library album and library artist.
        const auto& song = account.songs[account.librarySongs[index].song];
        if (name == "albums") {
            return relatedList(request, only(account.albums[song.album].libraryAlbum),
                               [&](std::uint32_t item) { return json.libraryAlbum(item); });
        }
        if (name == "artists") {
            return relatedList(request, only(account.artists[song.artist].libraryArtist),
                               [&](std::uint32_t item) { return json.libraryArtist(item); });
        }
        if (name == "catalog") {
            // The catalog relationship lists the one catalog song behind this library song.
            return relatedList(request, {account.librarySongs[index].song},
                               [&](std::uint32_t item) { return json.song(item); });
        }
    } else if (type == "albums") {
        const auto& album = account.libraryAlbums[index];
        if (name == "tracks") {
            return relatedList(request, album.songs, librarySongs);
        }
        if (name == "artists") {
            return relatedList(request, {album.artist}, [&](std::uint32_t item) { return json.libraryArtist(item); });
        }
        if (name == "catalog") {
            return relatedList(request, {album.album}, [&](std::uint32_t item) { return json.album(item); });
        }
    } else if (type == "artists") {
        const auto& artist = account.libraryArtists[index];
        if (name == "albums") {
            return relatedList(request, artist.albums, [&](std::uint32_t item) { return json.libraryAlbum(item); });
        }
        if (name == "catalog") {
            return relatedList(request, {artist.artist}, [&](std::uint32_t item) { return json.artist(item); });
        }
    } else if (type == "playlists") {
        const auto& playlist = account.libraryPlaylists[index];
        if (name == "tracks") {
            return relatedList(request, playlist.songs, librarySongs);
        }
        if (name == "catalog") {
            return relatedList(request, only(playlist.catalogPlaylist),
                               [&](std::uint32_t item) { return json.playlist(item); });
        }
    }
    throw ApiError::notFound("No relationship '" + name + "' for library " + type + ".");
}

// How many library playlists this listing shows: the created ones come last, in the order of their
// creation, so those still left out are the last ones.
std::size_t listedPlaylists(AccountState& state)
{
    // Every playlist listing counts, including requests for later pages, so paging through a long
    // list also uses up the lag.
    const std::size_t listing = ++state.playlistListings;
    const auto& hiddenThrough = state.createdPlaylistHiddenThrough;
    // Finds the first created playlist that is still hidden. Example: with a lag of 2, a playlist
    // created when playlistListings was 5 stores 7, so listings 6 and 7 stop before it and listing
    // 8 shows it.
    const auto hidden = std::find_if(hiddenThrough.begin(), hiddenThrough.end(),
                                     [listing](std::size_t through) { return listing <= through; });
    // The distance from begin is the number of created playlists ahead of the first hidden one,
    // and all of those are shown. The generated playlists are always counted.
    return state.generatedPlaylists + static_cast<std::size_t>(hidden - hiddenThrough.begin());
}

ApiResponse read(AccountState& state, const ApiRequest& request, std::span<const std::string> rest)
{
    ApiShapes::requireMethod(request, {"GET"});
    // The lock is held until the response is built because the closures read the account.
    std::shared_lock lock(state.mutex);
    const auto type = libraryType(state, rest[0]);
    if (!type) {
        throw ApiError::notFound("Unknown library type '" + rest[0] + "'.");
    }
    if (rest.size() == 1) {
        // An ids filter takes precedence over paging. Ids that match nothing are dropped without
        // error, and the rest keep the order they were asked in.
        if (const auto ids = ApiShapes::ids(request, LibraryRoutes::maxIds)) {
            QJsonArray items;
            for (const auto& id : *ids) {
                if (const auto index = type->find(id)) {
                    items.append(type->item(*index));
                }
            }
            return ApiShapes::data(items);
        }
        const auto page = ApiShapes::page(request, 25, 100);
        // The listing indexes straight into libraryPlaylists, so a shorter count cuts the created
        // playlists off the end.
        const std::size_t count = rest[0] == "playlists" ? listedPlaylists(state) : type->count();
        return ApiShapes::json(ApiShapes::list(
            request, count, page, [&](std::size_t index) { return type->item(static_cast<std::uint32_t>(index)); }));
    }
    // The id is resolved before the remaining segments are examined, so an unknown id gives a 404
    // even when a relationship name follows it.
    const auto index = type->find(rest[1]);
    if (!index) {
        throw ApiError::notFound("No library item with id '" + rest[1] + "'.");
    }
    if (rest.size() == 2) {
        return ApiShapes::data({type->item(*index)});
    }
    if (rest.size() == 3) {
        return relationship(state, request, rest[0], *index, rest[2]);
    }
    // Paths with more than three segments after the type have no route.
    throw ApiError::notFound();
}

QJsonObject parseBody(const ApiRequest& request)
{
    QJsonParseError failure{};
    const auto document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &failure);
    // Both JSON that fails to parse and valid JSON that is not an object, such as an array, give
    // the same 400.
    if (failure.error != QJsonParseError::NoError || !document.isObject()) {
        throw ApiError(400, "Invalid Request Body", "The request body is not a JSON object.");
    }
    return document.object();
}

// The library songs that a "data" list of {id, type} names, taking catalog songs into the
// library as the web API does; ApiError 400 for anything it cannot resolve, before any change.
Items resolveTracks(AccountState& state, const QJsonValue& data)
{
    if (!data.isArray()) {
        throw ApiError(400, "Invalid Request Body", "'data' must be a list of {id, type} objects.");
    }
    auto& account = state.account;
    // The first pass only looks items up, so an unknown entry throws before addToLibrary changes
    // the account. The flag records whether the index is a catalog song.
    std::vector<std::pair<bool, std::uint32_t>> found;
    for (const auto& entry : data.toArray()) {
        const auto object = entry.toObject();
        const auto id = object.value("id").toString().toStdString();
        const auto type = object.value("type").toString();
        std::optional<std::uint32_t> index;
        // Any type other than these two leaves index empty and is reported as unknown, and so is
        // an id that matches nothing.
        if (type == "library-songs") {
            index = account.findLibrarySong(id);
        } else if (type == "songs") {
            index = account.findSong(id);
        }
        if (!index) {
            throw ApiError(400, "Invalid Request Body",
                           "Unknown track '" + id + "' of type '" + type.toStdString() + "'.");
        }
        found.emplace_back(type == "songs", *index);
    }
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    Items songs;
    // Order and duplicates are kept. For [catalog song A, library song B], the result is the
    // library index addToLibrary returns for A, followed by B's index.
    for (const auto& [isCatalog, index] : found) {
        songs.push_back(isCatalog ? account.addToLibrary(index, now) : index);
    }
    return songs;
}

ApiResponse createPlaylist(AccountState& state, const ApiRequest& request)
{
    const auto body = parseBody(request);
    const auto attributes = body.value("attributes").toObject();
    const auto name = attributes.value("name").toString();
    // Checked before the lock is taken; a name of only spaces counts as empty.
    if (name.trimmed().isEmpty()) {
        throw ApiError(400, "Invalid Request Body", "'attributes.name' must be a non-empty text.");
    }
    const auto description = attributes.value("description").toString();
    // The unique lock also covers resolveTracks, because taking catalog songs into the library
    // changes the account.
    std::unique_lock lock(state.mutex);
    const auto tracks = body.value("relationships").toObject().value("tracks").toObject();
    // Without tracks.data the playlist starts empty. If data is present but malformed, it throws
    // before the playlist is added.
    const auto songs = tracks.contains("data") ? resolveTracks(state, tracks.value("data")) : Items{};
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const auto index = state.account.addLibraryPlaylist(name.toStdString(), description.toStdString(), songs, now);
    // Stores the last listing that still hides this playlist. With a lag of 0 this equals the
    // current playlistListings, so the very next listing shows it.
    state.createdPlaylistHiddenThrough.push_back(state.playlistListings + state.playlistListingLag);
    return ApiShapes::json({{"data", QJsonArray{state.json.libraryPlaylist(index)}}}, 201);
}

ApiResponse addTracks(AccountState& state, const ApiRequest& request, const std::string& playlistId)
{
    const auto body = parseBody(request);
    std::unique_lock lock(state.mutex);
    // An unknown playlist gives 404 and a non-editable one 403, both before the body's data is
    // examined.
    const auto index = state.account.findLibraryPlaylist(playlistId);
    if (!index) {
        throw ApiError::notFound("No library playlist with id '" + playlistId + "'.");
    }
    if (!state.account.libraryPlaylists[*index].canEdit) {
        throw ApiError(403, "Forbidden", "This playlist cannot be edited.");
    }
    const auto songs = resolveTracks(state, body.value("data"));
    auto& tracks = state.account.libraryPlaylists[*index].songs;
    // New tracks go to the end, and a song already in the playlist is added again.
    tracks.insert(tracks.end(), songs.begin(), songs.end());
    return ApiShapes::noContent();
}

} // namespace

ApiResponse LibraryRoutes::handle(AccountState& state, const ApiRequest& request, std::span<const std::string> rest)
{
    if (rest.empty()) {
        throw ApiError::notFound();
    }
    // Only these two POST paths are writes. Any other POST reaches read, whose requireMethod
    // accepts only GET.
    if (request.method == "POST" && rest[0] == "playlists") {
        if (rest.size() == 1) {
            return createPlaylist(state, request);
        }
        if (rest.size() == 3 && rest[2] == "tracks") {
            return addTracks(state, request, rest[1]);
        }
    }
    return read(state, request, rest);
}

} // namespace qf::fixture
