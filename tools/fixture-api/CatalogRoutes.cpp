/*
 * Answers the catalog paths below a storefront: a list of items by "ids", one item, an item's
 * related items, search, and search suggestions. handle takes a shared lock on the account state
 * for the whole reply and dispatches. catalogType ties each type name to its search type, an id
 * lookup and a JSON builder, and the helpers page through lists of account indexes with ApiShapes.
 * Every lookup reads state.account, state.json or state.search, so all of them run under that
 * lock.
 */
#include "tools/fixture-api/CatalogRoutes.h"

#include "tools/fixture-api/ApiShapes.h"

#include <QJsonArray>

#include <functional>
#include <mutex>
#include <optional>

namespace qf::fixture {

namespace {

using Items = std::vector<std::uint32_t>;

// One catalog type's search category plus two callbacks: find turns an id into an index in the
// account's list of that type, and item turns such an index into the reply object.
struct CatalogType {
    CatalogSearch::Type searchType;
    std::function<std::optional<std::uint32_t>(const std::string&)> find;
    std::function<QJsonObject(std::uint32_t)> item;
};

// Returns the type for "songs", "albums", "artists", "playlists" or "stations" and nullopt for any
// other name; the lambdas hold state by reference, so a CatalogType must not be used once state is
// gone.
std::optional<CatalogType> catalogType(const AccountState& state, const std::string& name)
{
    if (name == "songs") {
        return CatalogType{CatalogSearch::Type::songs,
                           [&state](const std::string& id) { return state.account.findSong(id); },
                           [&state](std::uint32_t index) { return state.json.song(index); }};
    }
    if (name == "albums") {
        return CatalogType{CatalogSearch::Type::albums,
                           [&state](const std::string& id) { return state.account.findAlbum(id); },
                           [&state](std::uint32_t index) { return state.json.album(index); }};
    }
    if (name == "artists") {
        return CatalogType{CatalogSearch::Type::artists,
                           [&state](const std::string& id) { return state.account.findArtist(id); },
                           [&state](std::uint32_t index) { return state.json.artist(index); }};
    }
    if (name == "playlists") {
        return CatalogType{CatalogSearch::Type::playlists,
                           [&state](const std::string& id) { return state.account.findPlaylist(id); },
                           [&state](std::uint32_t index) { return state.json.playlist(index); }};
    }
    if (name == "stations") {
        return CatalogType{CatalogSearch::Type::stations,
                           [&state](const std::string& id) { return state.account.findStation(id); },
                           [&state](std::uint32_t index) { return state.json.station(index); }};
    }
    return std::nullopt;
}

// Splits on commas and drops empty parts, so "songs,,albums," gives {"songs", "albums"} and an
// empty text gives no parts.
std::vector<std::string> splitList(const std::string& text)
{
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= text.size();) {
        const auto end = std::min(text.find(',', start), text.size());
        if (end > start) {
            parts.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

// Throws 400 when the query parameter is absent or empty; the returned reference points into
// request.query.
const std::string& required(const ApiRequest& request, const std::string& name)
{
    const auto found = request.query.find(name);
    if (found == request.query.end() || found->second.empty()) {
        throw ApiError(400, "Missing Parameter", "The parameter '" + name + "' is required.");
    }
    return found->second;
}

// Each position on the page is mapped through items to an account index before item builds its
// object; the limit is capped at 100 whatever the default.
ApiResponse relatedList(const ApiRequest& request, const Items& items,
                        const std::function<QJsonObject(std::uint32_t)>& item, std::size_t defaultLimit = 25)
{
    const auto page = ApiShapes::page(request, defaultLimit, 100);
    return ApiShapes::json(
        ApiShapes::list(request, items.size(), page, [&](std::size_t position) { return item(items[position]); }));
}

// An artist's best-known songs: the longer songs of its albums, newest album first, at most 20.
Items topSongs(const DemoAccount& account, std::uint32_t artist)
{
    Items songs;
    const auto& albums = account.artists[artist].albums;
    // Round r takes the r-th track of each album, walking the artist's album list from its end,
    // for at most three rounds; an artist with albums A, B of five tracks each yields up to six
    // songs: B[0], A[0], B[1], A[1], B[2], A[2], keeping only tracks longer than 60 000 ms.
    for (std::size_t round = 0; songs.size() < 20 && round < 3; ++round) {
        for (auto album = albums.rbegin(); album != albums.rend() && songs.size() < 20; ++album) {
            const auto& tracks = account.albums[*album].songs;
            if (round < tracks.size() && account.songs[tracks[round]].durationMillis > 60'000) {
                songs.push_back(tracks[round]);
            }
        }
    }
    return songs;
}

// Serves the segments after an item id; names holds at least one here, since handle calls this
// only for paths longer than two segments, and index is the item's position in the account list
// named by type. Artists' "view/top-songs" pages 10 songs by default, tracks lists 100, other
// lists 25; any other combination is 404.
ApiResponse relationship(const AccountState& state, const ApiRequest& request, const std::string& type,
                         std::uint32_t index, std::span<const std::string> names)
{
    const auto& account = state.account;
    const auto& json = state.json;
    const auto songs = [&](std::uint32_t item) { return json.song(item); };
    const auto albums = [&](std::uint32_t item) { return json.album(item); };
    const auto artists = [&](std::uint32_t item) { return json.artist(item); };
    const auto& name = names[0];
    if (names.size() == 2 && type == "artists" && name == "view" && names[1] == "top-songs") {
        return relatedList(request, topSongs(account, index), songs, 10);
    }
    if (names.size() == 1) {
        if (type == "songs" && name == "albums") {
            return relatedList(request, {account.songs[index].album}, albums);
        }
        if (type == "songs" && name == "artists") {
            return relatedList(request, {account.songs[index].artist}, artists);
        }
        if (type == "albums" && name == "tracks") {
            return relatedList(request, account.albums[index].songs, songs, 100);
        }
        if (type == "albums" && name == "artists") {
            return relatedList(request, {account.albums[index].artist}, artists);
        }
        if (type == "artists" && name == "albums") {
            return relatedList(request, account.artists[index].albums, albums);
        }
        if (type == "playlists" && name == "tracks") {
            return relatedList(request, account.playlists[index].songs, songs, 100);
        }
    }
    throw ApiError::notFound("No relationship '" + name + "' for catalog " + type + ".");
}

// Fixed order of the search groups: results and the order array follow it, not the order of the
// "types" parameter. The list is built once, on the first call.
const std::vector<std::pair<std::string, CatalogSearch::Type>>& searchTypes()
{
    static const std::vector<std::pair<std::string, CatalogSearch::Type>> types{
        {"songs", CatalogSearch::Type::songs},       {"albums", CatalogSearch::Type::albums},
        {"artists", CatalogSearch::Type::artists},   {"playlists", CatalogSearch::Type::playlists},
        {"stations", CatalogSearch::Type::stations},
    };
    return types;
}

ApiResponse search(const AccountState& state, const ApiRequest& request)
{
    const auto& term = required(request, "term");
    const auto requested = splitList(required(request, "types"));
    const auto page = ApiShapes::page(request, 5, CatalogRoutes::maxSearchLimit);
    QJsonObject results;
    QJsonArray order;
    for (const auto& [name, type] : searchTypes()) {
        if (std::find(requested.begin(), requested.end(), name) == requested.end()) {
            continue;
        }
        // Asks for one match past the page, so the count passed to list shows whether more follow:
        // offset 10 and limit 5 request 16, and 16 found means a next link. Groups with no match
        // at or after offset are left out.
        const auto found = state.search.find(type, term, page.offset + page.limit + 1);
        if (found.size() <= page.offset) {
            continue;
        }
        // Always has a value: each name in searchTypes is one that catalogType knows.
        const auto item = *catalogType(state, name);
        // The copy names only this group in "types", so the next link and href built from it ask
        // for this group alone.
        auto typeRequest = request;
        typeRequest.query["types"] = name;
        auto group = ApiShapes::list(typeRequest, found.size(), page,
                                     [&](std::size_t position) { return item.item(found[position]); });
        // meta is dropped because total here is the capped match count, not the number of matches;
        // href links to this same page.
        group.remove("meta");
        group.insert("href", QString::fromStdString(ApiShapes::nextLink(typeRequest, page.offset)));
        results.insert(QString::fromStdString(name), group);
        order.append(QString::fromStdString(name));
    }
    // "order" and "rawOrder" carry the same names: the groups actually returned, in searchTypes
    // order.
    return ApiShapes::json(
        {{"results", results}, {"meta", QJsonObject{{"results", QJsonObject{{"order", order}, {"rawOrder", order}}}}}});
}

// Needs "term" and "kinds"; only the page limit is used, 5 by default and at most
// maxSuggestionLimit, and "types" defaults to songs, albums, artists and playlists, leaving
// stations out. Term suggestions come before top results in the list.
ApiResponse suggestions(const AccountState& state, const ApiRequest& request)
{
    const auto& term = required(request, "term");
    const auto kinds = splitList(required(request, "kinds"));
    const auto limit = ApiShapes::page(request, 5, CatalogRoutes::maxSuggestionLimit).limit;
    const auto wants = [&](const std::string& kind) {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    const auto typesFound = request.query.find("types");
    const auto types =
        splitList(typesFound == request.query.end() ? "songs,albums,artists,playlists" : typesFound->second);
    QJsonArray list;
    if (wants("terms")) {
        std::vector<QString> seen;
        // Term suggestions take artist names first, then song and album names; an identical
        // display name appears once, no more than limit names are added in all, and searchTerm is
        // the lower-cased name.
        for (const auto type :
             {CatalogSearch::Type::artists, CatalogSearch::Type::songs, CatalogSearch::Type::albums}) {
            for (const auto index : state.search.find(type, term, limit)) {
                const auto name = type == CatalogSearch::Type::artists ? state.account.artists[index].name
                                  : type == CatalogSearch::Type::songs ? state.account.songs[index].name
                                                                       : state.account.albums[index].name;
                const auto display = QString::fromStdString(name);
                if (seen.size() < limit && std::find(seen.begin(), seen.end(), display) == seen.end()) {
                    seen.push_back(display);
                    list.append(
                        QJsonObject{{"kind", "terms"}, {"searchTerm", display.toLower()}, {"displayTerm", display}});
                }
            }
        }
    }
    if (wants("topResults")) {
        // Round-robin over the requested types, so a top result list mixes kinds.
        std::vector<std::pair<CatalogType, Items>> candidates;
        for (const auto& [name, type] : searchTypes()) {
            if (std::find(types.begin(), types.end(), name) != types.end()) {
                candidates.emplace_back(*catalogType(state, name), state.search.find(type, term, limit));
            }
        }
        // Example: limit 3, songs found [s1, s2] and albums found [a1] give s1, a1, s2. Names in
        // "types" that searchTypes lacks are ignored.
        std::size_t added = 0;
        for (std::size_t round = 0; round < limit && added < limit; ++round) {
            for (const auto& [type, found] : candidates) {
                if (round < found.size() && added < limit) {
                    list.append(QJsonObject{{"kind", "topResults"}, {"content", type.item(found[round])}});
                    ++added;
                }
            }
        }
    }
    return ApiShapes::json({{"results", QJsonObject{{"suggestions", list}}}});
}

} // namespace

// The method check and the empty-path 404 happen before the lock is taken; the shared lock lets
// several readers serve catalog requests at once and is held until the reply is built.
ApiResponse CatalogRoutes::handle(AccountState& state, const ApiRequest& request, std::span<const std::string> rest)
{
    ApiShapes::requireMethod(request, {"GET"});
    if (rest.empty()) {
        throw ApiError::notFound();
    }
    std::shared_lock lock(state.mutex);
    if (rest[0] == "search") {
        if (rest.size() == 1) {
            return search(state, request);
        }
        if (rest.size() == 2 && rest[1] == "suggestions") {
            return suggestions(state, request);
        }
        throw ApiError::notFound();
    }
    const auto type = catalogType(state, rest[0]);
    if (!type) {
        throw ApiError::notFound("Unknown catalog type '" + rest[0] + "'.");
    }
    // Items come in the order of "ids", at most maxIds of them; ids that match nothing are skipped
    // rather than failing, so a list of only unknown ids gives an empty data array.
    if (rest.size() == 1) {
        const auto ids = ApiShapes::ids(request, maxIds);
        if (!ids) {
            throw ApiError(400, "Missing Parameter", "The parameter 'ids' is required.");
        }
        QJsonArray items;
        for (const auto& id : *ids) {
            if (const auto index = type->find(id)) {
                items.append(type->item(*index));
            }
        }
        return ApiShapes::data(items);
    }
    const auto index = type->find(rest[1]);
    if (!index) {
        throw ApiError::notFound("No catalog item with id '" + rest[1] + "'.");
    }
    if (rest.size() == 2) {
        return ApiShapes::data({type->item(*index)});
    }
    return relationship(state, request, rest[0], *index, rest.subspan(2));
}

} // namespace qf::fixture
