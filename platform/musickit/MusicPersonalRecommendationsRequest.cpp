/*
 * Reads the account's recommendation groups in one request and decodes each group's id, display
 * title and items, keeping the server's order. Any shape error throws MusicKitError, so a caller
 * gets every group or none.
 */
#include "platform/musickit/MusicPersonalRecommendationsRequest.h"

#include "platform/musickit/MusicItemDecoder.h"
#include "platform/musickit/MusicKitError.h"

namespace qf {

QCoro::Task<std::vector<MusicPersonalRecommendationsRequest::Recommendation>>
MusicPersonalRecommendationsRequest::response(MusicAPIClient& client) const
{
    const QUrl url = client.url(QString::fromLatin1("/v1/me/recommendations"));
    const std::optional<QJsonObject> object = co_await client.getObject(url);
    const QJsonValue data = object->value(QLatin1String("data"));
    // A missing data key yields no groups, since an undefined value's toArray is empty; a data
    // value that is present but not an array is malformed.
    if (!data.isUndefined() && !data.isArray()) {
        throw MusicKitError::malformed(QStringLiteral("the recommendations are not a list"));
    }
    std::vector<Recommendation> groups;
    for (const QJsonValue& value : data.toArray()) {
        const QJsonObject group = value.toObject();
        const QJsonValue id = group.value(QLatin1String("id"));
        // The object check is on value, because a non-object turns into an empty object whose
        // undefined id alone would give the wrong reason; an id over maximumTextLength is refused
        // rather than cut.
        if (!value.isObject() || !id.isString() || id.toString().size() > MusicItemDecoder::maximumTextLength) {
            throw MusicKitError::malformed(QStringLiteral("a recommendation has no id"));
        }
        // The title is an object with the display text.
        const QJsonValue title = group.value(QLatin1String("attributes")).toObject().value(QLatin1String("title"));
        // The title may be a plain string or an object; anything else, or an object without
        // stringForDisplay, gives an empty title, which bounded then leaves as it is.
        Recommendation recommendation{
            id.toString(),
            MusicItemDecoder::bounded(title.isString()
                                          ? title.toString()
                                          : title.toObject().value(QLatin1String("stringForDisplay")).toString()),
            {}};
        const QJsonValue contents = group.value(QLatin1String("relationships"))
                                        .toObject()
                                        .value(QLatin1String("contents"))
                                        .toObject()
                                        .value(QLatin1String("data"));
        // Same rule as for data: no contents gives an empty group, while contents that are not an
        // array are malformed.
        if (!contents.isUndefined() && !contents.isArray()) {
            throw MusicKitError::malformed(QStringLiteral("a recommendation's contents are not a list"));
        }
        for (const QJsonValue& item : contents.toArray()) {
            // MusicItemDecoder::item picks the kind by each resource's type; one unusable item
            // throws and fails the whole response.
            recommendation.items.push_back(MusicItemDecoder::item(item));
        }
        groups.push_back(std::move(recommendation));
    }
    co_return groups;
}

} // namespace qf
