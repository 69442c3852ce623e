#pragma once

#include "platform/musickit/MusicAPIClient.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

namespace qf {

// A prepared request to the web API, sent with the developer and user tokens added. Its URL must
// lie under the API root (client.url(...) builds one). Every answered status comes back; only a
// failed transfer, a redirect or a URL outside the root is an error.
struct MusicDataRequest {
    QNetworkRequest urlRequest;
    QByteArray method = "GET";
    QByteArray body;

    QCoro::Task<MusicDataResponse> response(MusicAPIClient& client) const;

    // The account's storefront country code, asked anew each time; may fail.
    static QCoro::Task<QString> currentCountryCode(MusicAPIClient& client);
};

} // namespace qf
