#pragma once

#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <string>

class QNetworkAccessManager;

namespace qf {

// The artwork self-test's plain download of a cover, outside the artwork loader but bounded as
// its downloads are: at most the loader's byte cap, all of it within the deadline, so a server
// that trickles or never ends gives an error outcome instead of holding the run.
struct ArtworkFetch {
    // The outcome text of downloading the URL (ArtworkSample's): an answer of any HTTP status
    // that arrived whole counts as data; a failure, a body past the cap or a deadline passed is
    // an error.
    static QCoro::Task<std::string> outcome(QNetworkAccessManager& network, QUrl url,
                                            std::chrono::milliseconds deadline);
};

} // namespace qf
