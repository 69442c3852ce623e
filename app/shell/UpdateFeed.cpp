/*
 * Parses an RSS appcast with a streaming XML reader. It gathers each item's version and link into
 * an ItemFields and keeps the item with the highest version. Versions come from "sparkle"-prefixed
 * elements or enclosure attributes. update then compares that newest release with the running
 * version.
 */
#include "app/shell/UpdateFeed.h"

#include <QXmlStreamReader>

namespace qf {
namespace {

constexpr QStringView shortVersionName = u"shortVersionString";
constexpr QStringView versionName = u"version";

QVersionNumber parsedVersion(QStringView text)
{
    qsizetype suffix = 0;
    const QVersionNumber version = QVersionNumber::fromString(text.trimmed(), &suffix);
    // Rejects text with anything after the version: "1.2.3" parses, while "1.2.3-beta" stops at
    // index 5 of 10 and gives a null version.
    return suffix == text.trimmed().size() ? version : QVersionNumber();
}

QUrl webLink(QStringView text)
{
    const QUrl url(text.trimmed().toString(), QUrl::StrictMode);
    // Only a valid URL with an http or https scheme is kept; anything else becomes an empty link.
    return url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") ? url : QUrl();
}

// The item's fields as they are met; the short version wins over the build version.
struct ItemFields {
    QVersionNumber shortVersion;
    QVersionNumber version;
    QUrl link;

    // Takes one "sparkle:" value; other names are ignored.
    void take(QStringView name, QStringView value)
    {
        // The first value of each name wins, and a later repeat inside the same item is ignored.
        if (name == shortVersionName && shortVersion.isNull()) {
            shortVersion = parsedVersion(value);
        } else if (name == versionName && version.isNull()) {
            version = parsedVersion(value);
        }
    }

    std::optional<UpdateFeed::Release> release() const
    {
        // For example, shortVersion 2.1 with version 210 gives 2.1, and version 210 on its own
        // gives 210.
        const QVersionNumber best = shortVersion.isNull() ? version : shortVersion;
        if (best.isNull()) {
            return std::nullopt;
        }
        return UpdateFeed::Release{best, link};
    }
};

} // namespace

std::optional<UpdateFeed::Release> UpdateFeed::newest(const QByteArray& feed)
{
    QXmlStreamReader reader(feed);
    std::optional<Release> newest;
    std::optional<ItemFields> item;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringView name = reader.name();
            if (name == u"item") {
                // Each item start begins with empty fields, and the branches below skip elements
                // that are not inside an item.
                item.emplace();
            } else if (item && name == u"enclosure") {
                for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                    if (attribute.prefix() == u"sparkle") {
                        item->take(attribute.name(), attribute.value());
                    }
                }
            } else if (item && name == u"link" && reader.prefix().isEmpty()) {
                item->link = webLink(reader.readElementText());
            } else if (item && reader.prefix() == u"sparkle" && (name == shortVersionName || name == versionName)) {
                const QString elementName = name.toString();
                item->take(elementName, reader.readElementText());
            }
        } else if (reader.isEndElement() && reader.name() == u"item" && item) {
            if (const std::optional<Release> release = item->release();
                release && (!newest || newest->version < release->version)) {
                newest = release;
            }
            item.reset();
        }
    }
    // Malformed XML discards any release already found.
    if (reader.hasError()) {
        return std::nullopt;
    }
    return newest;
}

std::optional<UpdateFeed::Release> UpdateFeed::update(const QByteArray& feed, const QString& runningVersion)
{
    std::optional<Release> release = newest(feed);
    if (release && release->version > parsedVersion(runningVersion)) {
        return release;
    }
    return std::nullopt;
}

} // namespace qf
