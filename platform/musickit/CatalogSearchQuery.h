#pragma once

#include "platform/musickit/MusicAPIClient.h"

#include <QJsonObject>
#include <QString>

namespace qf {

// What the catalog search and its suggestions both send: a term for songs, albums, artists and
// playlists, with a result count, to a search path in the account's storefront.
struct CatalogSearchQuery {
    // Follows "/search" in the path ("" or "/suggestions").
    QString path;
    QString term;
    int limit = 0;
    // Sent before the types when not empty.
    QString kinds;

    // The answer's top-level object.
    QCoro::Task<QJsonObject> send(MusicAPIClient& client) const;
};

} // namespace qf
