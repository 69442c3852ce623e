/*
 * Answers the /v1/me routes other than the library from an AccountState that request threads
 * share. handle picks the route from the path segments. Ratings take their own shared or exclusive
 * lock because they write. The storefront, recently played and recommendation routes only read,
 * and run under one shared lock that handle takes. Ratings are stored under ratingKey's
 * "<type>/<id>" keys, so a library song and its catalog song read and write one value. Lists are
 * paged through ApiShapes::page and ApiShapes::list, and refusals are thrown as ApiError for the
 * caller to answer.
 */
#include "tools/fixture-api/AccountRoutes.h"

#include "tools/fixture-api/ApiShapes.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>
#include <optional>
#include <vector>

namespace qf::fixture {

namespace {

// Where a rating is kept: a library song shares the rating of its catalog song, as the web API
// links the two. Answers nothing for an unknown type or id.
std::optional<std::string> ratingKey(const DemoAccount& account, const std::string& type, const std::string& id)
{
    // A library song is keyed by its catalog song's id. A library song whose entry points at the
    // catalog song with id 123 gets the key "songs/123", which is the same key that a request for
    // songs/123 reads.
    if (type == "library-songs") {
        const auto index = account.findLibrarySong(id);
        return index ? std::optional("songs/" + account.songs[account.librarySongs[*index].song].id) : std::nullopt;
    }
    // Each type checks only its own lookup. Any other type string yields nothing, which the
    // callers turn into a 404 or an item left out.
    const bool known = (type == "songs" && account.findSong(id)) || (type == "albums" && account.findAlbum(id)) ||
                       (type == "library-albums" && account.findLibraryAlbum(id)) ||
                       (type == "playlists" && account.findPlaylist(id)) ||
                       (type == "library-playlists" && account.findLibraryPlaylist(id)) ||
                       (type == "stations" && account.findStation(id));
    return known ? std::optional(type + "/" + id) : std::nullopt;
}

int ratingValue(const ApiRequest& request)
{
    const auto document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body));
    const auto object = document.object();
    const auto value = object.value("attributes").toObject().value("value");
    // Only a value of exactly 1 or -1 is accepted. A missing value, 0.5 or the string "1" all
    // answer 400, so the toInt below always sees a whole number.
    if (!document.isObject() || object.value("type").toString() != "rating" || !value.isDouble() ||
        (value.toDouble() != 1 && value.toDouble() != -1)) {
        throw ApiError(400, "Invalid Request Body",
                       "The body must be {\"type\": \"rating\", \"attributes\": {\"value\": 1 or -1}}.");
    }
    return value.toInt();
}

ApiResponse ratings(AccountState& state, const ApiRequest& request, std::span<const std::string> rest)
{
    const auto& type = rest[0];
    // Here rest starts after "ratings". One segment is the type alone, with the ids in the query;
    // two segments are the type and one id.
    if (rest.size() == 1) {
        ApiShapes::requireMethod(request, {"GET"});
        const auto ids = ApiShapes::ids(request, 300);
        if (!ids) {
            throw ApiError(400, "Missing Parameter", "The parameter 'ids' is required.");
        }
        std::shared_lock lock(state.mutex);
        QJsonArray items;
        // An id whose type or id is unknown, or that has no rating, is left out without an error.
        // The data array can therefore be shorter than the ids list, or empty.
        for (const auto& id : *ids) {
            const auto key = ratingKey(state.account, type, id);
            const auto found = key ? state.ratings.find(*key) : state.ratings.end();
            if (found != state.ratings.end()) {
                items.append(state.json.rating(type, id, found->second));
            }
        }
        return ApiShapes::data(items);
    }
    if (rest.size() != 2) {
        throw ApiError::notFound();
    }
    const auto& id = rest[1];
    ApiShapes::requireMethod(request, {"GET", "PUT", "DELETE"});
    if (request.method == "GET") {
        std::shared_lock lock(state.mutex);
        const auto key = ratingKey(state.account, type, id);
        const auto found = key ? state.ratings.find(*key) : state.ratings.end();
        if (found == state.ratings.end()) {
            throw ApiError::notFound("No rating for " + type + " '" + id + "'.");
        }
        return ApiShapes::data({state.json.rating(type, id, found->second)});
    }
    // The body is checked before the lock is taken and before the id is looked up, so a bad body
    // on an unknown id answers 400 rather than 404. DELETE has no body, and its value of 0 is
    // never stored.
    const auto value = request.method == "PUT" ? ratingValue(request) : 0;
    std::unique_lock lock(state.mutex);
    const auto key = ratingKey(state.account, type, id);
    if (!key) {
        throw ApiError::notFound("No " + type + " with id '" + id + "'.");
    }
    // Deleting a known id that has no rating still answers 204.
    if (request.method == "DELETE") {
        state.ratings.erase(*key);
        return ApiShapes::noContent();
    }
    // A PUT replaces any earlier value under the same key.
    state.ratings[*key] = value;
    return ApiShapes::data({state.json.rating(type, id, value)});
}

ApiResponse recentlyPlayed(const AccountState& state, const ApiRequest& request, std::span<const std::string> rest)
{
    const auto& account = state.account;
    if (rest.empty()) {
        // The default and the maximum limit are both 10, so a limit above 10 answers 400.
        const auto page = ApiShapes::page(request, 10, 10);
        std::vector<QJsonObject> items;
        for (const auto& item : account.recentlyPlayed) {
            items.push_back(state.json.homeItem(item));
        }
        // Only the asked-for resource types, when the request names them.
        if (const auto types = request.query.find("types"); types != request.query.end()) {
            // The filter runs before paging, so meta.total and the next link count only the items
            // that are kept.
            const auto asked = QString::fromStdString(types->second).split(QLatin1Char(','));
            std::erase_if(items,
                          [&](const QJsonObject& item) { return !asked.contains(item.value("type").toString()); });
        }
        return ApiShapes::json(
            ApiShapes::list(request, items.size(), page, [&](std::size_t index) { return items[index]; }));
    }
    // Only album and playlist entries add a song, so the total can be smaller than the recently
    // played list.
    if (rest.size() == 1 && rest[0] == "tracks") {
        // The opening songs of the recently played albums and playlists.
        std::vector<std::uint32_t> songs;
        for (const auto& item : account.recentlyPlayed) {
            if (item.kind == DemoAccount::HomeKind::album) {
                songs.push_back(account.albums[item.index].songs.front());
            } else if (item.kind == DemoAccount::HomeKind::playlist) {
                songs.push_back(account.playlists[item.index].songs.front());
            }
        }
        const auto page = ApiShapes::page(request, 10, 30);
        return ApiShapes::json(ApiShapes::list(request, songs.size(), page,
                                               [&](std::size_t index) { return state.json.song(songs[index]); }));
    }
    throw ApiError::notFound();
}

QJsonObject recommendation(const AccountState& state, std::size_t index)
{
    const auto& group = state.account.recommendations[index];
    QJsonArray contents;
    QJsonArray types;
    for (const auto& item : group.items) {
        auto resource = state.json.homeItem(item);
        // resourceTypes lists each item type once, in the order it first appears: items of types
        // A, B, A give [A, B].
        if (!types.contains(resource.value("type"))) {
            types.append(resource.value("type"));
        }
        contents.append(resource);
    }
    const auto href = QString::fromStdString("/v1/me/recommendations/" + group.id);
    return {
        {"id", QString::fromStdString(group.id)},
        {"type", "personal-recommendation"},
        {"href", href},
        {"attributes", QJsonObject{{"title", QJsonObject{{"stringForDisplay", QString::fromStdString(group.title)}}},
                                   {"kind", "music-recommendations"},
                                   {"isGroupRecommendation", false},
                                   {"resourceTypes", types},
                                   {"nextUpdateDate", "2026-12-02T00:00:00Z"}}},
        {"relationships", QJsonObject{{"contents", QJsonObject{{"href", href + "/contents"}, {"data", contents}}}}}};
}

ApiResponse recommendations(const AccountState& state, const ApiRequest& request, std::span<const std::string> rest)
{
    const auto& groups = state.account.recommendations;
    if (rest.empty()) {
        const auto page = ApiShapes::page(request, 10, 30);
        return ApiShapes::json(ApiShapes::list(request, groups.size(), page,
                                               [&](std::size_t index) { return recommendation(state, index); }));
    }
    // The group is found by a linear search on its id. A matched id followed by unknown segments
    // falls through to the 404 below.
    for (std::size_t index = 0; index < groups.size(); ++index) {
        if (groups[index].id != rest[0]) {
            continue;
        }
        if (rest.size() == 1) {
            return ApiShapes::data({recommendation(state, index)});
        }
        if (rest.size() == 2 && rest[1] == "contents") {
            const auto& items = groups[index].items;
            const auto page = ApiShapes::page(request, 10, 30);
            return ApiShapes::json(ApiShapes::list(request, items.size(), page, [&](std::size_t position) {
                return state.json.homeItem(items[position]);
            }));
        }
    }
    throw ApiError::notFound();
}

} // namespace

ApiResponse AccountRoutes::handle(AccountState& state, const ApiRequest& request, std::span<const std::string> rest)
{
    if (rest.empty()) {
        throw ApiError::notFound();
    }
    // Ratings need at least a type segment and are checked before the GET-only rule, because they
    // also accept PUT and DELETE. A bare "ratings" path reaches the method check and then 404.
    if (rest[0] == "ratings" && rest.size() >= 2) {
        return ratings(state, request, rest.subspan(1));
    }
    ApiShapes::requireMethod(request, {"GET"});
    // One shared lock covers every read-only route below and is held until its response is built.
    std::shared_lock lock(state.mutex);
    if (rest[0] == "storefront" && rest.size() == 1) {
        return ApiShapes::data({state.json.storefront()});
    }
    if (rest[0] == "recent" && rest.size() >= 2 && rest[1] == "played") {
        return recentlyPlayed(state, request, rest.subspan(2));
    }
    if (rest[0] == "recommendations") {
        return recommendations(state, request, rest.subspan(1));
    }
    throw ApiError::notFound();
}

} // namespace qf::fixture
