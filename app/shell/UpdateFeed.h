#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include <optional>

namespace qf {

// The release feed the update controller reads: an RSS appcast whose items carry a version (the
// element or enclosure attribute "sparkle:shortVersionString", else "sparkle:version") and a link.
struct UpdateFeed {
    struct Release {
        QVersionNumber version;
        // Where to read about or get the release; only http and https links are kept.
        QUrl link;
        bool operator==(const Release&) const = default;
    };

    // The newest release of the feed; none when the feed is not an appcast or names no version.
    static std::optional<Release> newest(const QByteArray& feed);
    // The newest release when it is newer than the running version.
    static std::optional<Release> update(const QByteArray& feed, const QString& runningVersion);
};

} // namespace qf
