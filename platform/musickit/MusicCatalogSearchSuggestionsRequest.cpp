/*
 * Asks the search's suggestions endpoint for completions of the term and for top results, then
 * decodes the "suggestions" list found under the reply's "results". Each entry is sorted by its
 * "kind". Completions become Suggestion pairs with both strings cut by MusicItemDecoder::bounded.
 * Top results go through MusicItemDecoder::item, so unknown resource types survive as
 * OtherMusicItem. Entries of any other kind are dropped.
 */
#include "platform/musickit/MusicCatalogSearchSuggestionsRequest.h"

#include "platform/musickit/CatalogSearchQuery.h"
#include "platform/musickit/MusicItemDecoder.h"
#include "platform/musickit/MusicKitError.h"

#include <algorithm>

namespace qf {

QCoro::Task<MusicCatalogSearchSuggestionsRequest::Response>
MusicCatalogSearchSuggestionsRequest::response(MusicAPIClient& client) const
{
    // The limit is clamped to 1..10, so 0 is sent as 1 and 15 as 10.
    const CatalogSearchQuery query{QStringLiteral("/suggestions"), term, std::clamp(limit, 1, 10),
                                   QStringLiteral("terms,topResults")};
    const QJsonObject object = co_await query.send(client);
    const QJsonValue list = object.value(QLatin1String("results")).toObject().value(QLatin1String("suggestions"));
    // A reply without results or suggestions yields an empty Response; a "suggestions" that is
    // present but not a list is malformed.
    if (!list.isUndefined() && !list.isArray()) {
        throw MusicKitError::malformed(QStringLiteral("the suggestions are not a list"));
    }
    Response result;
    for (const QJsonValue& value : list.toArray()) {
        const QJsonObject suggestion = value.toObject();
        const QString kind = suggestion.value(QLatin1String("kind")).toString();
        if (kind == QLatin1String("terms")) {
            const QJsonValue searchTerm = suggestion.value(QLatin1String("searchTerm"));
            if (!searchTerm.isString()) {
                throw MusicKitError::malformed(QStringLiteral("a suggestion has no search term"));
            }
            // When "displayTerm" is missing or not text, the search term stands in for it.
            result.suggestions.push_back(
                {MusicItemDecoder::bounded(searchTerm.toString()),
                 MusicItemDecoder::bounded(
                     suggestion.value(QLatin1String("displayTerm")).toString(searchTerm.toString()))});
        } else if (kind == QLatin1String("topResults")) {
            result.topResults.push_back(MusicItemDecoder::item(suggestion.value(QLatin1String("content"))));
        } else if (!value.isObject()) {
            throw MusicKitError::malformed(QStringLiteral("a suggestion is not an object"));
        }
    }
    co_return result;
}

} // namespace qf
