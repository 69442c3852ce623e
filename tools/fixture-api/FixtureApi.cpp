/*
 * Routes one web API request for the demo account: handle calls route and turns any ApiError into
 * an error reply. route splits the path, serves artwork, previews and the MusicKit script without
 * the /v1/ token check, checks tokens for /v1/ paths, then hands the rest of the path to the
 * library, account or catalog routes, which all get the single AccountState. media takes a shared
 * lock on that state only around its lookups.
 */
#include "tools/fixture-api/FixtureApi.h"

#include "tools/fixture-api/AccountRoutes.h"
#include "tools/fixture-api/ApiShapes.h"
#include "tools/fixture-api/CatalogRoutes.h"
#include "tools/fixture-api/LibraryRoutes.h"
#include "tools/fixture-api/MediaAssets.h"
#include "tools/fixture-api/MusicKitScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <mutex>
#include <span>

namespace qf::fixture {

namespace {

// Empty segments are dropped, so "/v1//catalog/" gives {"v1", "catalog"}.
std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> segments;
    for (std::size_t start = 0; start < path.size();) {
        const auto end = std::min(path.find('/', start), path.size());
        if (end > start) {
            segments.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return segments;
}

// Compares without stopping at the first difference, so timing tells nothing about a token.
bool sameSecret(const std::string& given, const std::string& expected)
{
    if (expected.empty()) {
        return given.empty();
    }
    // A length mismatch fails from the start; the loop runs over every byte of given, wrapping
    // over expected with the modulo, so its time depends only on given's length. An empty expected
    // returns early, before the modulo could divide by zero.
    unsigned char difference = given.size() == expected.size() ? 0 : 1;
    for (std::size_t index = 0; index < given.size(); ++index) {
        difference |= static_cast<unsigned char>(given[index] ^ expected[index % expected.size()]);
    }
    return difference == 0;
}

std::string header(const ApiRequest& request, const std::string& name)
{
    // A missing header reads as an empty string, which matches only an empty token.
    const auto found = request.headers.find(name);
    return found == request.headers.end() ? std::string() : found->second;
}

int side(const std::string& text)
{
    int value = 0;
    // Example: "300" gives 300, while "0", "-5", "12a" or a value above maxArtworkSide throw 400.
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > MediaAssets::maxArtworkSide) {
        throw ApiError::badParameter("Artwork sides must be whole numbers from 1 to " +
                                     std::to_string(MediaAssets::maxArtworkSide) + ".");
    }
    return value;
}

bool knownArtworkKey(const DemoAccount& account, const std::string& key)
{
    // Artwork exists for albums, artists, playlists, stations and library playlists; song ids are
    // not artwork keys.
    return account.findAlbum(key) || account.findArtist(key) || account.findPlaylist(key) || account.findStation(key) ||
           account.findLibraryPlaylist(key);
}

} // namespace

FixtureApi::FixtureApi(DemoAccount account, Tokens tokens, std::string origin, std::size_t playlistListingLag)
    : state(std::make_unique<AccountState>(std::move(account), std::move(origin))), tokens(std::move(tokens))
{
    state->playlistListingLag = playlistListingLag;
}

ApiResponse FixtureApi::handle(const ApiRequest& request)
{
    try {
        return route(request);
    } catch (const ApiError& error) {
        return ApiShapes::error(error.status, error.title, error.what());
    }
}

bool FixtureApi::authorized(const ApiRequest& request, bool needsUser) const
{
    // The header must equal "Bearer " followed by the developer token; the user token is compared
    // only when the path needs it and the developer token passed.
    const bool developer = sameSecret(header(request, "authorization"), "Bearer " + tokens.developer);
    return developer && (!needsUser || sameSecret(header(request, "music-user-token"), tokens.user));
}

ApiResponse FixtureApi::route(const ApiRequest& request)
{
    const auto segments = splitPath(request.path);
    if (segments.empty()) {
        throw ApiError::notFound();
    }
    if (segments[0] == "artwork" || segments[0] == "previews") {
        return media(request, segments);
    }
    // The script path is compared with the whole request path, not with its segments.
    if (request.path == MusicKitScript::path) {
        return MusicKitScript::handle(request, tokens.developer, tokens.user);
    }
    if (segments[0] != "v1" || segments.size() < 2) {
        throw ApiError::notFound();
    }
    const bool personal = segments[1] == "me";
    if (!authorized(request, personal)) {
        throw ApiError(401, "Unauthorized", "The developer token or the music user token was not accepted.");
    }
    const std::span<const std::string> rest(segments.begin() + 2, segments.end());
    if (personal) {
        if (!rest.empty() && rest[0] == "library") {
            return LibraryRoutes::handle(*state, request, rest.subspan(1));
        }
        return AccountRoutes::handle(*state, request, rest);
    }
    if (segments[1] == "catalog" && rest.size() >= 2) {
        const auto& storefront = rest[0];
        // Any two lower-case letters pass here, so "us" does while "US" or "usa" gives 404; the
        // storefronts path accepts only the account's own storefront. rest.size() >= 2 leaves
        // CatalogRoutes at least one segment.
        if (storefront.size() != 2 || !std::islower(static_cast<unsigned char>(storefront[0])) ||
            !std::islower(static_cast<unsigned char>(storefront[1]))) {
            throw ApiError::notFound("Unknown storefront '" + storefront + "'.");
        }
        return CatalogRoutes::handle(*state, request, rest.subspan(1));
    }
    if (segments[1] == "storefronts" && rest.size() == 1) {
        ApiShapes::requireMethod(request, {"GET"});
        if (rest[0] != state->account.storefront) {
            throw ApiError::notFound("Unknown storefront '" + rest[0] + "'.");
        }
        return ApiShapes::data({state->json.storefront()});
    }
    throw ApiError::notFound();
}

ApiResponse FixtureApi::media(const ApiRequest& request, const std::vector<std::string>& segments)
{
    ApiShapes::requireMethod(request, {"GET"});
    // Artwork paths are artwork/KEY/WxH.png, split at the first 'x': "300x200.png" gives width 300
    // and height 200, while "300.png" is 404.
    if (segments[0] == "artwork" && segments.size() == 3 && segments[2].ends_with(".png")) {
        const auto size = segments[2].substr(0, segments[2].size() - 4);
        const auto cross = size.find('x');
        if (cross == std::string::npos) {
            throw ApiError::notFound();
        }
        const auto width = side(size.substr(0, cross));
        const auto height = side(size.substr(cross + 1));
        {
            // The lock covers only the key lookup; the image is made after it is released.
            std::shared_lock lock(state->mutex);
            if (!knownArtworkKey(state->account, segments[1])) {
                throw ApiError::notFound("No artwork '" + segments[1] + "'.");
            }
        }
        return {200, "image/png", MediaAssets::artworkPng(segments[1], width, height), {}};
    }
    if (segments[0] == "previews" && segments.size() == 2 && segments[1].ends_with(".wav")) {
        const auto id = segments[1].substr(0, segments[1].size() - 4);
        {
            std::shared_lock lock(state->mutex);
            if (!state->account.findSong(id)) {
                throw ApiError::notFound("No preview '" + id + "'.");
            }
        }
        return {200, "audio/wav", MediaAssets::previewWav(id), {}};
    }
    throw ApiError::notFound();
}

} // namespace qf::fixture
