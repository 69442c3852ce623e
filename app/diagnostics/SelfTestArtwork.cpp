/*
 * Runs the artwork self-test. It loads each artwork URL stored in the library's albums through the
 * shared loader and records one check from how many loaded. It then asks the server for up to 20
 * library albums and loads their artwork. Finally it fetches each stored URL again over its own
 * network manager and tallies the outcomes. Only the stored loads decide the run; the live loads
 * and the fetch tallies become notes.
 */
#include "app/data/ArtworkLoader.h"
#include "app/diagnostics/ArtworkFetch.h"
#include "app/diagnostics/ArtworkSample.h"
#include "app/diagnostics/SelfTest.h"
#include "app/store/AppStore.h"
#include "platform/musickit/Album.h"
#include "platform/musickit/MusicLibraryRequest.h"

#include <QNetworkAccessManager>

namespace qf {
namespace {

// False for a URL the sample rules cannot fetch, without any request; otherwise true when the
// shared loader yields an image at the sample's side length.
QCoro::Task<bool> loads(QUrl url)
{
    if (!ArtworkSample::isFetchable(url)) {
        co_return false;
    }
    const std::optional<QImage> image = co_await ArtworkLoader::shared().image(url, ArtworkSample::side);
    co_return image.has_value();
}

} // namespace

QCoro::Task<> SelfTest::artwork(AppStore& store, Checks& checks)
{
    const std::vector<QUrl> stored = ArtworkSample::storedUrls(store.state().library->albums);
    std::size_t loaded = 0;
    for (const QUrl& url : stored) {
        const bool shown = co_await loads(url);
        loaded += shown ? 1 : 0;
    }
    checks.check(ArtworkSample::checkText(loaded, stored.size()), ArtworkSample::passes(loaded, stored.size()));

    std::vector<Album> live;
    // A request that throws leaves no live albums, so the live note reports none loaded rather
    // than ending the test.
    try {
        MusicAPIClient client;
        MusicLibraryRequest<Album> request;
        request.limit = 20;
        MusicItemCollection<Album> response = co_await request.response(client);
        live = std::move(response.items);
    } catch (const std::exception&) {
        live.clear();
    }
    std::size_t liveLoaded = 0;
    for (const Album& album : live) {
        if (album.artwork) {
            if (const std::optional<QUrl> url = album.artwork->url(ArtworkSample::side, ArtworkSample::side)) {
                const bool shown = co_await loads(*url);
                liveLoaded += shown ? 1 : 0;
            }
        }
    }

    std::map<std::string, int> outcomes;
    QNetworkAccessManager network;
    for (const QUrl& url : stored) {
        const std::string outcome = co_await ArtworkFetch::outcome(network, url, ArtworkLoader::defaultDownloadTimeout);
        ++outcomes[outcome];
    }
    checks.notes.push_back(ArtworkSample::fetchNote(outcomes));
    checks.notes.push_back(ArtworkSample::liveNote(liveLoaded, live.size(), stored));
}

} // namespace qf
